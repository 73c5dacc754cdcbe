/*
 * Passes the command line, without the program name, and the embedded file tree to runHost, whose
 * result becomes the exit status.
 */
#include <string>
#include <vector>

#include "host/host_main.h"
#include "server/embedded_tree.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return zelvora::host::runHost(args, zelvora::server::embeddedFileTree());
}
