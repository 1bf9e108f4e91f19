// intro in a browser page. The page passes its URL parameters as options:
//   --machine NAME   the machine preset (?machine=NAME)
//   --stop-at N      the deterministic mode: stop once refresh N is taken
//                    (?stopAt=N)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "hw/hw.h"
#include "hw/web/web.h"
#include "image/load_image.h"
#include "show/show.h"

namespace {

int Run(int argc, char** argv) {
  std::optional<uint64_t> stopAt;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--machine") {
      if (!hw::SelectMachine(value)) {
        std::fprintf(stderr, "intro: unknown machine '%s' (choose %s)\n", value,
                     std::string(hw::MachineChoices()).c_str());
        return 2;
      }
    } else if (option == "--stop-at") {
      char* end = nullptr;
      errno = 0;
      const unsigned long long n = std::strtoull(value, &end, 10);
      if (*value < '0' || *value > '9' || *end != '\0' || errno == ERANGE) {
        std::fprintf(stderr, "intro: stopAt needs a refresh number (0, 1, 2, ...), not '%s'\n",
                     value);
        return 2;
      }
      stopAt = n;
    }
  }
  if (!ReadImagesDat("intro")) return 1;
  return hw::web::RunInPage(RunProgram, stopAt);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  hw::web::ProgramEnded(code);
  return code;
}
