/*
 * Flushes buffered text, then sets stdout to binary so newlines stay unexpanded.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/platform.h"

namespace zelvora::platform {

void UseUntranslatedStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace zelvora::platform
