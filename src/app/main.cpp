/*
 * Passes the arguments to RunApp and returns its result as the exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) {
  return scrap::RunApp(argc, argv);
}
