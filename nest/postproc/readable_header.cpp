// The first header line punched as readable dot letters on the paper tape,
// through the punch frames shared with the drilling post-processors.
#include "common/device/tape_frames.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

namespace {

// Sends the frames through the post-processor's own device output.
class PostFrameWriter : public TapeFrameWriter {
 public:
  explicit PostFrameWriter(NestPostProcessor& pp) : pp_(pp) {}
  int WriteTapeBytes(const char* bytes, int count) override {
    if (count > 0) pp_.WriteTapeBytes(std::string_view(bytes, static_cast<std::size_t>(count)));
    return 1;
  }

 private:
  NestPostProcessor& pp_;
};

}  // namespace

void NestPostProcessor::OutputReadableHeader(const std::string& text) {
  PostFrameWriter writer(*this);
  OutputTapeString(writer, text);
}

}  // namespace korv
