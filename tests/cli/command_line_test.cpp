// The command lines of intro and intro-capture as tables of good and bad
// cases: each good line against the options it gives, each bad one against
// the exact line the program prints before its usage.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "present/look.h"

namespace {

// Runs rows of arguments through the two command-line parsers in one shared loop. A row holds the
// arguments, the text of two environment variables and one expected string; RunTable passes them
// to the parser and turns the result into either Brief's one-line picture of the options or
// "error: " and the returned message. Comparing whole strings means an option changed by accident
// fails a row just as a missing one does. The environment goes in as parameters, so a row need not
// touch the process's own variables. The last test looks at the usage and help texts instead.
struct Case {
  // The arguments alone, without the program's name: an empty list is a valid line that gives the
  // defaults. The views point at string literals, which outlive the table.
  std::vector<std::string_view> args;
  const char* env;       // INTRO_MACHINE, null: unset
  std::string expected;  // the options in brief, or "error: " and the problem
  // Last and defaulted, so most rows can leave it out. In a row it follows the expected text: a
  // trailing "crt" there is input, not part of the result.
  const char* look = nullptr;  // INTRO_LOOK, null: unset
};

// On/off options add a word only when set, while size, data, machine and present mode are written
// every time, so a default that changes shows up too. For example, --fullscreen with --scale 16
// begins "full 5120x3840".
std::string Brief(const cli::IntroOptions& o) {
  // Indexed by the numeric value of presentMode, so the order must follow the enum: auto 0, dos 1,
  // host 2. A mode added there needs its name here, or the lookup reads past the end.
  const char* present[] = {"auto", "dos", "host"};
  // The std::string around the second choice is needed: both choices are plain C strings, which +
  // cannot join. From there on the chain is string concatenation.
  return (o.help ? "help " : "") + std::string(o.version ? "version " : "") +
         (o.fullscreen ? "full " : "") + std::to_string(o.windowWidth) + "x" +
         std::to_string(o.windowHeight) + " data=" + o.data + " machine=" + o.machine +
         " present=" + present[static_cast<int>(o.presentMode)] +
         (o.look == present::Look::kCrt ? " crt" : "");
}

// The size is written only when width is not zero, so rows without --size need not mention it. The
// crt word comes last, after any size, as in "size=1920x1440 crt".
std::string Brief(const cli::CaptureOptions& o) {
  return (o.help ? "help " : "") + std::string(o.version ? "version " : "") + "raw=" + o.raw +
         " rgb=" + o.rgb + " png=" + o.png + " every=" + std::to_string(o.every) +
         (o.aspect ? " aspect" : "") + " sheet=" + o.sheet + (o.realtime ? " realtime" : "") +
         " data=" + o.data + " machine=" + o.machine +
         (o.width ? " size=" + std::to_string(o.width) + "x" + std::to_string(o.height) : "") +
         (o.look == present::Look::kCrt ? " crt" : "");
}

// Options appears only inside the body and cannot be deduced, so callers name it, and that picks
// the Brief overload. Parse must take the arguments, the machine text, a pointer to Options and
// the look text, in that order, and return the problem, empty on success.
template <class Options, class Parse>
void RunTable(const std::vector<Case>& cases, Parse parse) {
  for (const Case& c : cases) {
    std::string line;
    // Brackets keep the argument borders visible in a failure: "--scale" and " 2" print as
    // [--scale][ 2], which shows the leading space.
    for (std::string_view arg : c.args) line += "[" + std::string(arg) + "]";
    // The trace lasts until the end of this turn of the loop, so a failed check names its own row.
    // The null tests must stay, since building a std::string from a null pointer is undefined.
    SCOPED_TRACE(line + (c.env ? " INTRO_MACHINE=" + std::string(c.env) : "") +
                 (c.look ? " INTRO_LOOK=" + std::string(c.look) : ""));
    // Made anew for each row, so an option set by one row cannot carry over into the next.
    Options options;
    const std::string error = parse(c.args, c.env, &options, c.look);
    // The options are read only when there is no error; what a failed parse leaves in them is not
    // checked. EXPECT rather than ASSERT lets the remaining rows run after a failure.
    EXPECT_EQ(error.empty() ? Brief(options) : "error: " + error, c.expected);
  }
}

// Good lines come first, then the refused ones, then the look rows, which mix both. The value
// limits are tested on both sides: a width of 320 and 16384 passes, 319 and 16385 fails; a scale
// of 1 and 16 passes, 0 and 17 fails.
TEST(CommandLine, Intro) {
  // The result of a line with no arguments and no environment. 0x0 means that neither --window nor
  // --scale gave a size.
  const std::string plain = "0x0 data= machine=pentium present=auto";
  // A scale multiplies 320x240, so 3 gives 960x720. A repeated option takes its last value:
  // --scale 2 then --scale=1 gives 320x240. A value in its own argument is taken even if it looks
  // like an option, as --data --fullscreen shows, and --data=a=b.dat splits at the first = only. A
  // --machine flag hides a bad INTRO_MACHINE. After --help or --version, later mistakes go
  // unreported and the machine stays empty, without its pentium default.
  RunTable<cli::IntroOptions>(
      {
          {{}, nullptr, plain},
          {{"--fullscreen"}, nullptr, "full " + plain},
          {{"--window", "640x480"}, nullptr, "640x480 data= machine=pentium present=auto"},
          {{"--window=1024X768"}, nullptr, "1024x768 data= machine=pentium present=auto"},
          {{"--window", "320x240"}, nullptr, "320x240 data= machine=pentium present=auto"},
          {{"--window", "16384x16384"}, nullptr, "16384x16384 data= machine=pentium present=auto"},
          {{"--scale", "3"}, nullptr, "960x720 data= machine=pentium present=auto"},
          {{"--scale", "2", "--scale=1"}, nullptr, "320x240 data= machine=pentium present=auto"},
          {{"--fullscreen", "--scale", "16"}, nullptr, "full 5120x3840 data= machine=pentium present=auto"},
          {{"--data", "my.dat"}, nullptr, "0x0 data=my.dat machine=pentium present=auto"},
          {{"--data=a=b.dat"}, nullptr, "0x0 data=a=b.dat machine=pentium present=auto"},
          {{"--data", "--fullscreen"}, nullptr, "0x0 data=--fullscreen machine=pentium present=auto"},
          {{"--machine", "386"}, nullptr, "0x0 data= machine=386 present=auto"},
          {{}, "486", "0x0 data= machine=486 present=auto"},
          {{"--machine=host"}, "486", "0x0 data= machine=host present=auto"},
          {{}, "", plain},
          {{"--machine", "pentium"}, "bogus", "0x0 data= machine=pentium present=auto"},
          {{"--present", "dos"}, nullptr, "0x0 data= machine=pentium present=dos"},
          {{"--present=host"}, nullptr, "0x0 data= machine=pentium present=host"},
          {{"--present", "host", "--present", "auto"}, nullptr, plain},
          {{"--help"}, nullptr, "help 0x0 data= machine= present=auto"},
          {{"-h", "--no-such"}, nullptr, "help 0x0 data= machine= present=auto"},
          {{"--version", "--scale", "0"}, "bogus", "version 0x0 data= machine= present=auto"},

          {{"--no-such"}, nullptr, "error: unknown option '--no-such'"},
          {{"--no-such=1"}, nullptr, "error: unknown option '--no-such'"},
          {{"-f"}, nullptr, "error: unknown option '-f'"},
          {{"images.dat"}, nullptr, "error: unexpected argument 'images.dat'"},
          {{"-"}, nullptr, "error: unexpected argument '-'"},
          {{"--fullscreen=yes"}, nullptr, "error: --fullscreen takes no value"},
          {{"--window"}, nullptr, "error: --window needs a value"},
          {{"--scale"}, nullptr, "error: --scale needs a value"},
          {{"--window", "640"}, nullptr,
           "error: --window '640' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "640x"}, nullptr,
           "error: --window '640x' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "x480"}, nullptr,
           "error: --window 'x480' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "319x240"}, nullptr,
           "error: --window '319x240' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "640x239"}, nullptr,
           "error: --window '640x239' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "16385x480"}, nullptr,
           "error: --window '16385x480' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "-640x480"}, nullptr,
           "error: --window '-640x480' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", " 640x480"}, nullptr,
           "error: --window ' 640x480' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "640x480x2"}, nullptr,
           "error: --window '640x480x2' is not a size WxH from 320x240 to 16384x16384"},
          {{"--window", "99999999999999999999x480"}, nullptr,
           "error: --window '99999999999999999999x480' is not a size WxH from 320x240 to 16384x16384"},
          {{"--scale", "0"}, nullptr, "error: --scale '0' is not a whole number from 1 to 16"},
          {{"--scale", "17"}, nullptr, "error: --scale '17' is not a whole number from 1 to 16"},
          {{"--scale", "+2"}, nullptr, "error: --scale '+2' is not a whole number from 1 to 16"},
          {{"--scale", " 2"}, nullptr, "error: --scale ' 2' is not a whole number from 1 to 16"},
          {{"--scale", "2.5"}, nullptr, "error: --scale '2.5' is not a whole number from 1 to 16"},
          {{"--scale="}, nullptr, "error: --scale '' is not a whole number from 1 to 16"},
          {{"--window", "640x480", "--scale", "2"}, nullptr,
           "error: --window and --scale both set the window size; give one"},
          {{"--data", ""}, nullptr, "error: --data needs a file name"},
          {{"--machine", "586"}, nullptr,
           "error: --machine '586' is not a machine (choose host, pentium, 486 or 386)"},
          {{"--machine", "Pentium"}, nullptr,
           "error: --machine 'Pentium' is not a machine (choose host, pentium, 486 or 386)"},
          {{}, "486dx", "error: INTRO_MACHINE='486dx' is not a machine (choose host, pentium, 486 or 386)"},
          {{"--present", "vsync"}, nullptr,
           "error: --present 'vsync' is not a mode (choose auto, dos or host)"},
          {{"--look", "crt"}, nullptr, plain + " crt"},
          {{}, nullptr, plain + " crt", "crt"},
          {{"--look", "flat"}, nullptr, plain, "crt"},  // the flag wins
          {{}, nullptr, plain, ""},
          {{"--look", "tube"}, nullptr, "error: --look 'tube' is not a look (choose flat or crt)"},
          {{}, nullptr, "error: INTRO_LOOK='CRT' is not a look (choose flat or crt)", "CRT"},
      },
      cli::ParseIntro);
}

// Beyond single values, these rows fix which options need each other. --every and --aspect need
// --png, --size needs --png or --rgb, and --look needs --size. --aspect and --size exclude each
// other, and only one of --raw and --rgb may write to standard output. Options that only the intro
// has, such as --fullscreen, are unknown here.
TEST(CommandLine, Capture) {
  const std::string plain = "raw= rgb= png= every=1 sheet= data= machine=pentium";
  // INTRO_LOOK is milder than --look: without --size, crt from the environment is ignored and the
  // frames stay flat, while the flag is an error. The crt look needs at least 1094x828, tested one
  // short each way by 1093x828 and 1600x827; a flat 640x480 is fine. --every accepts 1000000 and
  // refuses 1000001.
  RunTable<cli::CaptureOptions>(
      {
          {{}, nullptr, plain},
          {{"--raw", "-"}, nullptr, "raw=- rgb= png= every=1 sheet= data= machine=pentium"},
          {{"--raw", "a.raw", "--rgb", "-"}, nullptr,
           "raw=a.raw rgb=- png= every=1 sheet= data= machine=pentium"},
          {{"--png", "frames", "--every", "5", "--aspect"}, nullptr,
           "raw= rgb= png=frames every=5 aspect sheet= data= machine=pentium"},
          {{"--every=1000000", "--png=f"}, nullptr,
           "raw= rgb= png=f every=1000000 sheet= data= machine=pentium"},
          {{"--sheet", "s.png", "--realtime"}, nullptr,
           "raw= rgb= png= every=1 sheet=s.png realtime data= machine=pentium"},
          {{"--data", "x.dat", "--machine", "host"}, "386",
           "raw= rgb= png= every=1 sheet= data=x.dat machine=host"},
          {{}, "386", "raw= rgb= png= every=1 sheet= data= machine=386"},
          {{"--help", "--every", "5"}, nullptr, "help raw= rgb= png= every=1 sheet= data= machine="},

          {{"--raw", ""}, nullptr, "error: --raw needs a file name or -"},
          {{"--rgb="}, nullptr, "error: --rgb needs a file name or -"},
          {{"--png", ""}, nullptr, "error: --png needs a name"},
          {{"--sheet", ""}, nullptr, "error: --sheet needs a name"},
          {{"--png", "-"}, nullptr, "error: --png cannot write to standard output"},
          {{"--sheet", "-"}, nullptr, "error: --sheet cannot write to standard output"},
          {{"--raw"}, nullptr, "error: --raw needs a value"},
          {{"--png", "f", "--every", "0"}, nullptr,
           "error: --every '0' is not a whole number from 1 to 1000000"},
          {{"--png", "f", "--every", "1000001"}, nullptr,
           "error: --every '1000001' is not a whole number from 1 to 1000000"},
          {{"--png", "f", "--every", "99999999999999999999999"}, nullptr,
           "error: --every '99999999999999999999999' is not a whole number from 1 to 1000000"},
          {{"--png", "f", "--every", " 5"}, nullptr,
           "error: --every ' 5' is not a whole number from 1 to 1000000"},
          {{"--png", "f", "--every", "5s"}, nullptr,
           "error: --every '5s' is not a whole number from 1 to 1000000"},
          {{"--every", "5"}, nullptr, "error: --every applies to --png frames; give --png DIR"},
          {{"--aspect", "--sheet", "s.png"}, nullptr,
           "error: --aspect applies to --png frames; give --png DIR"},
          {{"--aspect=1", "--png", "f"}, nullptr, "error: --aspect takes no value"},
          {{"--raw", "-", "--rgb", "-"}, nullptr,
           "error: --raw and --rgb cannot both go to standard output"},
          {{"--fullscreen"}, nullptr, "error: unknown option '--fullscreen'"},
          {{"--present", "dos"}, nullptr, "error: unknown option '--present'"},
          {{"frames"}, nullptr, "error: unexpected argument 'frames'"},
          {{"--machine", "8086"}, nullptr,
           "error: --machine '8086' is not a machine (choose host, pentium, 486 or 386)"},
          {{"--raw", "-"}, "fast", "error: INTRO_MACHINE='fast' is not a machine (choose host, pentium, 486 or 386)"},

          // Sized frames and their look.
          {{"--rgb", "-", "--size", "1920x1440", "--look", "crt"}, nullptr,
           "raw= rgb=- png= every=1 sheet= data= machine=pentium size=1920x1440 crt"},
          {{"--png", "f", "--size=3840x2160"}, nullptr,
           "raw= rgb= png=f every=1 sheet= data= machine=pentium size=3840x2160 crt", "crt"},
          {{"--png", "f", "--size=1094x828", "--look=crt"}, nullptr,
           "raw= rgb= png=f every=1 sheet= data= machine=pentium size=1094x828 crt"},
          {{"--png", "f", "--size=640x480"}, nullptr,
           "raw= rgb= png=f every=1 sheet= data= machine=pentium size=640x480"},
          {{"--png", "f", "--aspect"}, nullptr,  // always flat
           "raw= rgb= png=f every=1 aspect sheet= data= machine=pentium", "crt"},
          {{"--rgb", "-"}, nullptr, "raw= rgb=- png= every=1 sheet= data= machine=pentium", "crt"},
          {{"--png", "f", "--size=1093x828", "--look=crt"}, nullptr,
           "error: --size 1093x828 has no room for the crt look's scan lines (at least 1094x828)"},
          {{"--png", "f", "--size=1600x827"}, nullptr,
           "error: --size 1600x827 has no room for the crt look's scan lines (at least 1094x828)",
           "crt"},
          {{"--rgb", "-", "--size", "320x239"}, nullptr,
           "error: --size '320x239' is not a size WxH from 320x240 to 16384x16384"},
          {{"--size", "640x480", "--raw", "-"}, nullptr,
           "error: --size applies to --png and --rgb frames; give one of them"},
          {{"--png", "f", "--size", "1600x1200", "--aspect"}, nullptr,
           "error: --aspect is --size 1600x1200; give one"},
          {{"--rgb", "-", "--look", "crt"}, nullptr,
           "error: --look applies to --size frames; give --size WxH"},
          {{"--rgb", "-", "--size", "1920x1440"}, nullptr,
           "error: INTRO_LOOK='old' is not a look (choose flat or crt)", "old"},
      },
      cli::ParseCapture);
}

// A bad command line is reported on one line: problem, then usage, which
// names the program as it was run.
TEST(CommandLine, UsageIsOneLine) {
  // The list and its two strings live until the loop ends, so the reference stays valid. The
  // caller supplies the program name, here two different ones.
  for (const std::string& usage : {cli::IntroUsage("krandolite-intro"), cli::CaptureUsage("cap")}) {
    EXPECT_TRUE(usage.starts_with("usage: krandolite-intro [") || usage.starts_with("usage: cap ["))
        << usage;
    // Not even a final line break is allowed, so ending the line is left to whoever prints the
    // text.
    EXPECT_EQ(usage.find('\n'), std::string::npos);
  }
  // Help does span lines: its first one ends right after [OPTIONS]. Only this beginning is
  // checked.
  EXPECT_TRUE(cli::IntroHelp("x").starts_with("usage: x [OPTIONS]\n"));
}

}  // namespace
