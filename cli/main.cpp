// trackconv: the headless converter tool.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"trackconv: converts race tracks between Tarrock 2 and Belvane"};
  app.set_version_flag("--version", TRACKCONV_VERSION);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
