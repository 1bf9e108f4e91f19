/*
 * Turns the arguments of two programs into filled option structs, or into one line that names the
 * first problem found. ParseIntro and ParseCapture each reset their struct and send the arguments
 * through Walk with a table of options. They then judge what only the whole line can show: options
 * that clash or need each other, and environment values that stand in for absent flags. The list
 * of names Walk met carries this from the first step to the second, because a field at its default
 * cannot tell whether its option was given. The help texts are templates that Filled completes
 * from constants and the machine presets.
 */
#include "command_line.h"

#include "files/program.h"
#include "hw/hw.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli {
namespace {

using program::Quoted;

// The texts below name the program where they say {program}, the machines
// where they say {machines} (the names as a|b|c) and list them, one a line,
// where they say {list}; {unit} is the window's unit size (320x240),
// {scales} the range of --scale and {aspect} the size of a 4:3 picture
// (1600x1200), from the constants that rule them.
constexpr std::string_view kIntroUsage =
    "usage: {program} [--help] [--version] [--fullscreen] [--window WxH | --scale N] "
    "[--data FILE] [--machine {machines}] [--present auto|dos|host] [--look flat|crt]";

// Where F12's pictures go and how a signal ends the window, as the
// platform has them.
#ifdef _WIN32
#define INTRO_HELP_PICTURES_FOLDER \
  "                      Pictures folder, or in INTRO_SCREENSHOTS\n"
#define INTRO_HELP_SIGNALS "130 on Ctrl+C in the console.\n"
#else
// Has to be a macro: kIntroHelp joins it to its neighbours by standing them side by side, which
// works for string literals but not for named constants.
#define INTRO_HELP_PICTURES_FOLDER                                                 \
  "                      pictures folder (xdg-user-dir PICTURES, else home), or\n" \
  "                      in INTRO_SCREENSHOTS\n"
#define INTRO_HELP_SIGNALS "128+N on signal N.\n"
#endif

// {list} has no newline after it because Filled ends each machine's line with one. The
// descriptions start at column 24, counted from 0, which is the indent IntroHelp passes; move them
// and that number has to move too.
constexpr std::string_view kIntroHelp =
    "usage: {program} [OPTIONS]\n"
    "Plays the intro in a window (74 to 160 seconds, by machine); then one key\n"
    "press ends it and the credit line goes to standard output.\n"
    "\n"
    "  --fullscreen          start in full screen (Alt+Enter or F11 toggles it)\n"
    "  --window WxH          window size in pixels, at least {unit}\n"
    "  --scale N             window of N times {unit} (N = {scales}); default: the\n"
    "                        largest that fits the screen\n"
    "  --data FILE           the images.dat to read (default: searched, see below)\n"
    "  --machine NAME        the PC whose drawing speed the show runs at:\n"
    "{list}"
    "  --present MODE        how refreshes reach the screen: auto (default), dos\n"
    "                        (each at its own 70 Hz time), host (the newest at each\n"
    "                        vertical sync of the screen)\n"
    "  --look LOOK           flat (default: square pixels at 4:3) or crt (the 400\n"
    "                        scan lines of a VGA monitor inside the adapter's\n"
    "                        border; INTRO_LOOK too, F9 toggles it)\n"
    "  --version             the program's version\n"
    "  --help                this text\n"
    "\n"
    "images.dat is taken from --data, else from INTRO_DATA, else the first of:\n"
    "the current directory, the program's own directory, the installed data\n"
    "folder. INTRO_MACHINE names the machine when --machine is not given.\n"
    "\n"
    "Keys in the window (never part of what the show reads):\n"
    "  Esc                 quit at once (no credit line)\n"
    "  Pause               pause the show; Pause again goes on where it was\n"
    "  Alt+Enter, F11      toggle full screen\n"
    "  F9                  toggle the look (flat, crt)\n"
    "  F12                 save the picture on screen as a PNG ({aspect}; while\n"
    "                      the window shows crt, {tube}) in the\n"
    INTRO_HELP_PICTURES_FOLDER
    "Any other key pressed during the show is kept for the end, as a keyboard\n"
    "buffer keeps it; the first one then ends the run.\n"
    "Exit status: 0 after the show, or when the window is closed or Esc pressed;\n"
    "1 when it cannot start or loses its display; 2 for a bad command line;\n"
    INTRO_HELP_SIGNALS;

constexpr std::string_view kCaptureUsage =
    "usage: {program} [--help] [--version] [--raw FILE|-] [--rgb FILE|-] "
    "[--png DIR [--every N] [--aspect]] [--size WxH [--look flat|crt]] [--sheet FILE] "
    "[--realtime] [--data FILE] "
    "[--machine {machines}]";

// The record and frame sizes, the rate of 70 and the default of --every are typed out here, not
// filled in, so they must be changed by hand when the code behind them changes.
constexpr std::string_view kCaptureHelp =
    "usage: {program} [OPTIONS]\n"
    "Runs the intro without a window and hands every display refresh (70 a second\n"
    "of show time, on the clock of the machine chosen) to the sinks below. The run\n"
    "ends at the show's final key wait, which the capture answers itself with a\n"
    "blank.\n"
    "\n"
    "  --raw FILE|-     a 64768-byte record a refresh, the adapter at its retrace:\n"
    "                   the 64000 display bytes (pixel (x, y) at y*320 + x), then\n"
    "                   256 palette entries as 768 bytes r, g, b of 6-bit values\n"
    "  --rgb FILE|-     the pictures the monitor drew, as 320x200 RGB24 frames, e.g.\n"
    "                   --rgb - | ffmpeg -y -f rawvideo -pix_fmt rgb24 -s 320x200\n"
    "                   -framerate 70 -i - -vf setsar=5/6 -c:v ffv1 show.mkv\n"
    "  --png DIR        write refreshes as DIR/frame-NNNNN.png (numbered from 0)\n"
    "  --every N        with --png: only every Nth refresh (default 1)\n"
    "  --aspect         with --png: scale to {aspect} so pixels look as on a 4:3 screen\n"
    "  --size WxH       with --png or --rgb: frames of W x H pixels ({unit} ...\n"
    "                   {largest}), the picture in the look at that size\n"
    "  --look LOOK      of the --size frames: flat (default; 4:3, black bars) or\n"
    "                   crt (scan lines and border; at least {tubemin}); also\n"
    "                   INTRO_LOOK\n"
    "  --sheet FILE     write one contact sheet of the show (PNG): the last refresh\n"
    "                   of every stretch of the timeline, labelled with its scene and step\n"
    "  --realtime       pace the run by the real 70 Hz clock and report the\n"
    "                   lateness of the refreshes\n"
    "  --data FILE      the images.dat to read (default: searched as intro does:\n"
    "                   INTRO_DATA, the current directory, the program's own\n"
    "                   directory, the installed data folder)\n"
    "  --machine NAME   the PC whose drawing speed the show runs at (also\n"
    "                   INTRO_MACHINE):\n"
    "{list}"
    "  --version        the program's version\n"
    "  --help           this text\n"
    "\n"
    "With no sink the show just runs and the count of refreshes is reported.\n"
    "When a stream goes to standard output, the program's own output (the key\n"
    "echo and the credit line) goes to standard error. Every output is checked\n"
    "before the show starts. Exit status: 0 after the show, 1 when it cannot\n"
    "start or an output fails, 2 for a bad command line.\n";

// A whole number of plain decimal digits within [low, high].
std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  long value = 0;
  // from_chars would accept a leading minus sign, so the first character is tested before it runs.
  // Leading zeros pass: "007" is 7.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit and still reports success. For "3x"
  // it yields 3 with end at the x, so only the comparison with the end of the text refuses it. A
  // number too large for long comes back as an error, not as a wrapped value.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The machines are the presets of hw (hw::MachinePresets); the texts here
// only read them. For messages, in words: "host, pentium, 486 or 386".
std::string MachinesInWords() {
  const auto presets = hw::MachinePresets();
  std::string text;
  for (size_t i = 0; i < presets.size(); ++i) {
    // The separator goes before a name, so the first has none. With four names, i = 1 and 2 take a
    // comma and i = 3 takes " or "; with two names only " or " appears.
    if (i > 0) text += i + 1 == presets.size() ? " or " : ", ";
    text += presets[i].name;
  }
  return text;
}

bool IsMachine(std::string_view name) {
  for (const hw::MachinePreset& preset : hw::MachinePresets())
    if (name == preset.name) return true;
  return false;
}

// Writes the form ParseSize reads, so a bound quoted in a message can be typed back as it stands.
std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// text with the names above filled in; indent is the column of the list.
std::string Filled(std::string_view text, std::string_view program, size_t indent) {
  std::string list;
  for (const hw::MachinePreset& preset : hw::MachinePresets()) {
    std::string line = std::string(indent, ' ') + std::string(preset.name);
    // Pads the name so that the descriptions line up, with at least one blank after it. At indent
    // 24, "486" ends at 27 and is padded to max(28, 33) = 33; a name of nine letters ends at 33
    // and pushes its own description to 34.
    line.resize(std::max(line.size() + 1, indent + 9), ' ');
    line += std::string(preset.standsFor);
    if (preset.name == hw::kDefaultMachine) line += " (default)";
    list += line + "\n";
  }
  std::string filled(text);
  const std::pair<std::string_view, std::string> fills[] = {
      {"{program}", std::string(program)},
      {"{machines}", std::string(hw::MachineChoices())},
      {"{list}", list},
      {"{unit}", Size(kMinWindowWidth, kMinWindowHeight)},
      {"{scales}", "1 ... " + std::to_string(kMaxScale)},
      {"{aspect}", Size(present::kAspectWidth, present::kAspectHeight)},
      {"{largest}", Size(kMaxWindowSide, kMaxWindowSide)},
      {"{tube}", Size(present::ScreenshotTube().width, present::ScreenshotTube().height)},
      {"{tubemin}", Size(present::SmallestTube().width, present::SmallestTube().height)},
  };
  // Replaces every occurrence, searching from the front each time, so a value must not contain its
  // own name in braces or the loop would not end. The closing brace belongs to the name, which
  // keeps {tube} from matching the start of {tubemin}.
  for (const auto& [name, value] : fills)
    for (size_t at; (at = filled.find(name)) != std::string::npos;)
      filled.replace(at, name.size(), value);
  return filled;
}

// One option of a program: its name, whether it takes a value, and what it
// does to the options (a problem in one line, or "").
template <class Options>
struct Option {
  std::string_view name;
  bool takesValue;
  // A plain function pointer, so a row can hold a lambda without captures or an instance of a
  // function template. An option that takes no value is called with "". The view points into the
  // caller's arguments; setters that keep the text copy it into a std::string.
  std::string (*apply)(std::string_view value, Options* options);
};

// The option names a walk met, in order.
using Seen = std::vector<std::string_view>;

bool Met(const Seen& seen, std::string_view name) {
  return std::find(seen.begin(), seen.end(), name) != seen.end();
}

// Walks the arguments through a table of options, noting each option met.
// Sets *stopped when --help or --version ended the walk.
template <class Options, size_t N>
std::string Walk(std::span<const std::string_view> args, const std::array<Option<Options>, N>& table,
                 Options* options, Seen* seen, bool* stopped) {
  *stopped = false;
  // i also advances inside the body, when an option takes the following argument as its value.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-h") arg = "--help";
    std::string_view name = arg;
    // Optional, so that "--data=" (a value, but empty) differs from "--data" (no value yet). The
    // first goes to apply, which refuses it; the second takes the next argument.
    std::optional<std::string_view> value;
    if (arg.starts_with("--")) {
      // Splits at the first '=' only, so "--data=a=b" names the file "a=b".
      if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    }
    const Option<Options>* option = nullptr;
    // Names must match whole; a shortened "--full" is not taken for --fullscreen.
    for (const Option<Options>& candidate : table)
      if (candidate.name == name) option = &candidate;
    if (!option) {
      // A lone "-" counts as a stray argument, just like a bare word. "--" has no special meaning
      // here and ends as an unknown option.
      if (!arg.starts_with("-") || arg == "-") return "unexpected argument " + Quoted(arg);
      return "unknown option " + Quoted(name);
    }
    if (option->takesValue && !value) {
      if (i + 1 >= args.size()) return std::string(name) + " needs a value";
      // The next argument is taken whatever it looks like. This is what lets "--raw -" work, and
      // it also means that "--data --help" asks for a file called "--help".
      value = args[++i];
    } else if (!option->takesValue && value) {
      return std::string(name) + " takes no value";
    }
    if (std::string error = option->apply(value.value_or(""), options); !error.empty())
      return error;
    // Stores the table's own name rather than the argument, so "--scale=3" is noted as --scale and
    // Met can compare it directly. The options whose apply failed never get here.
    seen->push_back(option->name);
    if (name == "--help" || name == "--version") {
      *stopped = true;
      // Arguments after this one stay unread, so "--help --bogus" succeeds, while "--bogus --help"
      // has already failed at its first word.
      return "";
    }
  }
  return "";
}

// The machine from the flag (already in options), else the environment,
// else the default.
std::string ResolveMachine(const char* machineEnv, std::string* machine) {
  // A name from the flag has already passed IsMachine, so a machine that is not empty is known to
  // be good and the environment is not looked at. A wrong INTRO_MACHINE therefore does no harm
  // when --machine is given.
  if (machine->empty() && machineEnv && *machineEnv) {
    if (!IsMachine(machineEnv))
      return "INTRO_MACHINE=" + Quoted(machineEnv) + " is not a machine (choose " +
             MachinesInWords() + ")";
    *machine = machineEnv;
  }
  if (machine->empty()) *machine = hw::kDefaultMachine;
  return "";
}

// A template because the two option structs share no base; a struct needs only a member called
// machine. Checking the name here, during the walk, lets ResolveMachine read an empty machine as
// "no flag given".
template <class Options>
std::string SetMachine(std::string_view value, Options* options) {
  if (!IsMachine(value))
    return "--machine " + Quoted(value) + " is not a machine (choose " + MachinesInWords() + ")";
  options->machine = value;
  return "";
}

template <class Options>
std::string SetData(std::string_view value, Options* options) {
  // An empty data means that images.dat is searched for, so an empty value must be refused here or
  // it would silently start the search.
  if (value.empty()) return "--data needs a file name";
  options->data = value;
  return "";
}

// A file name for a sink; "-" (standard output) only where allowed.
std::string SinkPath(std::string_view name, std::string_view value, bool stdoutAllowed,
                     std::string* path) {
  // An empty path marks a sink as not chosen, so storing an empty value would drop the sink the
  // user asked for without a word.
  if (value.empty())
    return std::string(name) + (stdoutAllowed ? " needs a file name or -" : " needs a name");
  if (value == "-" && !stdoutAllowed)
    return std::string(name) + " cannot write to standard output";
  *path = value;
  return "";
}

// A size WxH within the window's bounds.
std::string ParseSize(std::string_view name, std::string_view v, int* width, int* height) {
  const size_t x = v.find_first_of("xX");
  // The test for npos has to come first: npos + 1 wraps round to 0, and the height would then be
  // read from the start of the text. A missing half, as in "640x", reaches ParseNumber as an empty
  // text and fails; so does a second x, as in "640x480x2".
  const auto w = x == std::string_view::npos
                     ? std::nullopt
                     : ParseNumber(v.substr(0, x), kMinWindowWidth, kMaxWindowSide);
  const auto h = x == std::string_view::npos
                     ? std::nullopt
                     : ParseNumber(v.substr(x + 1), kMinWindowHeight, kMaxWindowSide);
  // The outputs are written only when both halves are good, so a bad size leaves neither of them
  // changed. Each side is held to its own bounds; their ratio is free.
  if (!w || !h)
    return std::string(name) + " " + Quoted(v) + " is not a size WxH from " +
           Size(kMinWindowWidth, kMinWindowHeight) + " to " + Size(kMaxWindowSide, kMaxWindowSide);
  *width = static_cast<int>(*w);
  *height = static_cast<int>(*h);
  return "";
}

template <class Options>
std::string SetLook(std::string_view value, Options* options) {
  if (!present::ParseLook(value, &options->look))
    return "--look " + Quoted(value) + " is not a look (choose flat or crt)";
  return "";
}

// The look from the flag (met), else the environment, else flat.
template <class Options>
std::string ResolveLook(bool met, const char* lookEnv, Options* options) {
  // Needs met because the field cannot tell: flat is also the default. With "--look flat" and
  // INTRO_LOOK=crt the flag must win, and a test of options->look for flat would let the
  // environment override it.
  if (met || !lookEnv || !*lookEnv) return "";
  if (!present::ParseLook(lookEnv, &options->look))
    return "INTRO_LOOK=" + Quoted(lookEnv) + " is not a look (choose flat or crt)";
  return "";
}

// The array size must equal the number of rows. Too small does not compile; too large adds rows
// with an empty name and a null apply, and an empty argument would match one of them and call
// through null.
const std::array<Option<IntroOptions>, 9> kIntroOptions = {{
    {"--help", false, [](std::string_view, IntroOptions* o) { o->help = true; return std::string(); }},
    {"--version", false,
     [](std::string_view, IntroOptions* o) { o->version = true; return std::string(); }},
    {"--fullscreen", false,
     [](std::string_view, IntroOptions* o) { o->fullscreen = true; return std::string(); }},
    {"--window", true,
     [](std::string_view v, IntroOptions* o) {
       return ParseSize("--window", v, &o->windowWidth, &o->windowHeight);
     }},
    {"--scale", true,
     [](std::string_view v, IntroOptions* o) {
       const auto scale = ParseNumber(v, 1, kMaxScale);
       if (!scale)
         return "--scale " + Quoted(v) + " is not a whole number from 1 to " +
                std::to_string(kMaxScale);
       // Writes the same two fields as --window, so "--scale 3" with a unit of 320x240 is the same
       // request as "--window 960x720". The top scale of 16 gives 5120x3840, well within int.
       o->windowWidth = static_cast<int>(present::kWindowUnitWidth * *scale);
       o->windowHeight = static_cast<int>(present::kWindowUnitHeight * *scale);
       // std::string() rather than "", since a lambda with no stated return type needs the same
       // type from all its returns.
       return std::string();
     }},
    {"--data", true, SetData<IntroOptions>},
    {"--machine", true, SetMachine<IntroOptions>},
    {"--present", true,
     [](std::string_view v, IntroOptions* o) {
       // auto is stored although it is the default, so that it can undo an earlier --present on
       // the same line.
       if (v == "auto") o->presentMode = present::PresentMode::kAuto;
       else if (v == "dos") o->presentMode = present::PresentMode::kDosRate;
       else if (v == "host") o->presentMode = present::PresentMode::kHostRate;
       else return "--present " + Quoted(v) + " is not a mode (choose auto, dos or host)";
       return std::string();
     }},
    {"--look", true, SetLook<IntroOptions>},
}};

// The rows only check and store their own value. Which options need each other is judged in
// ParseCapture after the walk, so "--every 5 --png out" and "--png out --every 5" mean the same.
const std::array<Option<CaptureOptions>, 13> kCaptureOptions = {{
    {"--help", false,
     [](std::string_view, CaptureOptions* o) { o->help = true; return std::string(); }},
    {"--version", false,
     [](std::string_view, CaptureOptions* o) { o->version = true; return std::string(); }},
    {"--raw", true,
     [](std::string_view v, CaptureOptions* o) { return SinkPath("--raw", v, true, &o->raw); }},
    {"--rgb", true,
     [](std::string_view v, CaptureOptions* o) { return SinkPath("--rgb", v, true, &o->rgb); }},
    {"--png", true,
     [](std::string_view v, CaptureOptions* o) { return SinkPath("--png", v, false, &o->png); }},
    {"--sheet", true,
     [](std::string_view v, CaptureOptions* o) {
       return SinkPath("--sheet", v, false, &o->sheet);
     }},
    {"--every", true,
     [](std::string_view v, CaptureOptions* o) {
       const auto every = ParseNumber(v, 1, kMaxEvery);
       if (!every)
         return "--every " + Quoted(v) + " is not a whole number from 1 to " +
                std::to_string(kMaxEvery);
       o->every = *every;
       return std::string();
     }},
    {"--aspect", false,
     [](std::string_view, CaptureOptions* o) { o->aspect = true; return std::string(); }},
    {"--size", true,
     [](std::string_view v, CaptureOptions* o) { return ParseSize("--size", v, &o->width, &o->height); }},
    {"--look", true, SetLook<CaptureOptions>},
    {"--realtime", false,
     [](std::string_view, CaptureOptions* o) { o->realtime = true; return std::string(); }},
    {"--data", true, SetData<CaptureOptions>},
    {"--machine", true, SetMachine<CaptureOptions>},
}};

}  // namespace

std::string ParseIntro(std::span<const std::string_view> args, const char* machineEnv,
                       IntroOptions* options, const char* lookEnv) {
  *options = IntroOptions{};
  Seen seen;
  bool stopped = false;
  // On an error the struct keeps what the earlier arguments set, so its contents count only when
  // the result is "".
  if (std::string error = Walk(args, kIntroOptions, options, &seen, &stopped); !error.empty())
    return error;
  // Leaves before the environment is read, so a bad INTRO_MACHINE or INTRO_LOOK cannot keep --help
  // from working. The machine may still be empty at this point.
  if (stopped) return "";
  // Both options write windowWidth and windowHeight, and the later one would silently win; only
  // the list of names shows that both were given.
  if (Met(seen, "--window") && Met(seen, "--scale")) return "--window and --scale both set the window size; give one";
  if (std::string error = ResolveLook(Met(seen, "--look"), lookEnv, options); !error.empty())
    return error;
  return ResolveMachine(machineEnv, &options->machine);
}

std::string ParseCapture(std::span<const std::string_view> args, const char* machineEnv,
                         CaptureOptions* options, const char* lookEnv) {
  *options = CaptureOptions{};
  Seen seen;
  bool stopped = false;
  if (std::string error = Walk(args, kCaptureOptions, options, &seen, &stopped); !error.empty())
    return error;
  if (stopped) return "";
  // Looked up by name because "--every 1" leaves the field at its default. aspect needs no lookup,
  // as only its option makes it true. When both stand without --png, the message names --every.
  const bool every = Met(seen, "--every");
  if (options->png.empty() && (every || options->aspect))
    return std::string(every ? "--every" : "--aspect") + " applies to --png frames; give --png DIR";
  // Two streams on one output would mix their bytes, and a reader could not tell them apart.
  if (options->raw == "-" && options->rgb == "-")
    return "--raw and --rgb cannot both go to standard output";
  const bool sized = Met(seen, "--size");
  if (sized && options->png.empty() && options->rgb.empty())
    return "--size applies to --png and --rgb frames; give one of them";
  if (sized && options->aspect) return "--aspect is --size 1600x1200; give one";
  // Comes before ResolveLook and asks only for the flag: INTRO_LOOK may be set for good in a
  // user's environment and must not make a run without --size fail.
  if (Met(seen, "--look") && !sized) return "--look applies to --size frames; give --size WxH";
  if (std::string error = ResolveLook(Met(seen, "--look"), lookEnv, options); !error.empty())
    return error;
  // INTRO_LOOK may just have set crt although no --size was given; this puts the look back to flat
  // for frames of the normal size.
  if (!sized) options->look = present::Look::kFlat;
  // Waits until the look is final, since crt can come from the environment and --look can stand
  // before or after --size. A result of 0 means that not even one row is left for each scan line.
  if (sized && options->look == present::Look::kCrt &&
      present::TubeRowsPerLine(options->width, options->height) == 0) {
    const present::TubeLayout least = present::SmallestTube();
    return "--size " + std::to_string(options->width) + "x" + std::to_string(options->height) +
           " has no room for the crt look's scan lines (at least " + Size(least.width, least.height) +
           ")";
  }
  // Outputs that lead to the same file are told by what they lead to, not
  // by their spelling, when the program checks them (outfile::FindClash).
  return ResolveMachine(machineEnv, &options->machine);
}

// The indent matters only to a text that holds {list}; the usage lines have none, so 0 will do.
std::string IntroUsage(std::string_view program) { return Filled(kIntroUsage, program, 0); }
std::string IntroHelp(std::string_view program) { return Filled(kIntroHelp, program, 24); }
std::string CaptureUsage(std::string_view program) { return Filled(kCaptureUsage, program, 0); }
// 19 is the column where the descriptions in kCaptureHelp start, so the machine names fall in line
// with them.
std::string CaptureHelp(std::string_view program) { return Filled(kCaptureHelp, program, 19); }

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + INTRO_VERSION;
}

}  // namespace cli
