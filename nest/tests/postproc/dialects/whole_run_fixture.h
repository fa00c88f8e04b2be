// Nests posted through the whole post-processing run, the machine chosen
// from the configuration and the tool starting at the start marker; the
// tape written to the job's tape folder and the nest's own skeleton pieces
// cut, as in the nesting window.
#pragma once

#include <memory>

#include "common/settings/settings.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/post_factory.h"
#include "nest/postproc/post_run.h"
#include "nest/postproc/post_walk_state.h"
#include "nest/skeleton/skeleton_source.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv::testing {

class WholeRunUi : public ScriptedPostUi {
 public:
  std::unique_ptr<CutSegmentSource> MakeSkeletonCutter(Element* nest) override { return MakeSkeletonCutSource(nest); }
};

class WholeRunTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    PostWalk().Clear();
    PostFactory() = PostFactoryState{};
    PostFactory().make = MakeDialectPostProcessor;
    run.options = [this](NestPostProcessor& pp) {
      pp.output.tapeFile = 1;
      pp.BuildTapePath(header->drive, header->directory);
      return 1;
    };
    ProgramConfiguration().user.PostProcess.Start = kStartUser;
  }

  WholeRunUi run;
};

}  // namespace korv::testing
