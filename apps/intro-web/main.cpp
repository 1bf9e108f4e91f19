// intro in a browser page. The page passes its URL parameters as options:
//   --machine NAME   the machine preset (?machine=NAME)
//   --stop-at N      the deterministic mode: stop once refresh N is taken
//                    (?stopAt=N)
//   --look LOOK      flat or crt (?look=crt)
// What goes wrong is told in the page's terms: the address and its
// parameters, the pictures the page carries.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "hw/hw.h"
#include "backends/web/web.h"
#include "image/load_image.h"
#include "show/show.h"

namespace {

// "a|b|c" as "a, b or c".
std::string Choices(std::string_view list) {
  std::string text;
  for (size_t start = 0;;) {
    const size_t bar = list.find('|', start);
    const std::string_view name = list.substr(start, bar == std::string_view::npos ? bar : bar - start);
    if (!text.empty()) text += bar == std::string_view::npos ? " or " : ", ";
    text += name;
    if (bar == std::string_view::npos) return text;
    start = bar + 1;
  }
}

int Run(int argc, char** argv) {
  std::optional<uint64_t> stopAt;
  present::Look look = present::Look::kFlat;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--machine") {
      if (!hw::SelectMachine(value)) {
        hw::web::ExplainFailure("The address asks for the machine '" + std::string(value) +
                                "' (?machine=" + value + "), which the intro does not know: " +
                                "choose " + Choices(hw::MachineChoices()) + ".");
        return 2;
      }
    } else if (option == "--look") {
      if (!present::ParseLook(value, &look)) {
        hw::web::ExplainFailure("The address asks for the look '" + std::string(value) +
                                "' (?look=" + value + "), which the intro does not have: " +
                                "choose flat or crt.");
        return 2;
      }
    } else if (option == "--stop-at") {
      char* end = nullptr;
      errno = 0;
      const unsigned long long n = std::strtoull(value, &end, 10);
      if (*value < '0' || *value > '9' || *end != '\0' || errno == ERANGE) {
        hw::web::ExplainFailure("The address asks to stop at '" + std::string(value) +
                                "' (?stopAt=" + value + "), which is not a refresh number: " +
                                "stopAt needs a refresh number, 0, 1, 2 and so on.");
        return 2;
      }
      stopAt = n;
    }
  }
  const std::string problem = KeepImagesDat(hw::web::PageImagesDat());
  if (!problem.empty()) {
    std::fprintf(stderr, "intro: cannot use the page's images.dat: %s\n", problem.c_str());
    hw::web::ExplainFailure("The pictures this page carries cannot be used, so the show cannot "
                            "start. The page was built from a damaged images.dat; build it again.");
    return 1;
  }
  return hw::web::RunInPage(RunProgram, stopAt, look);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  hw::web::ProgramEnded(code);
  return code;
}
