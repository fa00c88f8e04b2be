// The first header line punched as readable characters on the paper tape.
#include "nest/postproc/nest_post_processor.h"

namespace korv {

void NestPostProcessor::OutputReadableHeader(const std::string& /*text*/) {}

}  // namespace korv
