#pragma once
// The Burny family: word-less numeric blocks, each line a signed pair (or
// arc quintet) of increments in tenths of a millimetre or a bare function
// number. NCE500PP adds torch-height freeze and release codes and the
// plasma codes of a plasma process; NCEBurnyPP differs only in defaults.
#include <string_view>

#include "nest/postproc/nest_post_processor.h"

namespace korv {

class BurnyPP : public NestPostProcessor {
 public:
  explicit BurnyPP(NestPostUi* ui);

  void LoadSettings(int n) override;
  void LineTo(double x, double y) override;
  void ArcTo(double endX, double endY, double centreX, double centreY, int direction) override;
  void KerfOff() override;
  void KerfLeft() override;
  void KerfRight() override;
  void BeginLoop() override;
  void EndLoop() override;
  int IsLoopActive() override;
  void ProcessOn() override;
  void ProcessOff() override;
  void ProgramStop() override;
  int Reclamp() override;
  void LineOffset(int on) override;
  void LineOn() override;
  void LineOff() override;
  void Punch() override;
  void PunchOff() override;
  double RoundCoordinate(double value) override;
  void LineBlock(double dx, double dy) override;
  void ArcBlock(double dx, double dy, double i, double j, int direction) override;

 protected:
  // Whether process on and off write the plasma codes instead of 7 and 8.
  virtual bool UsesPlasmaCodes() const;
  void WriteCode(std::string_view line) { WriteTapeLine(line, 1); }
};

class NCE500PP : public BurnyPP {
 public:
  explicit NCE500PP(NestPostUi* ui);

  void FreezeHeightControl() override;
  void ReleaseHeightControl() override;

 protected:
  bool UsesPlasmaCodes() const override;
};

class NCEBurnyPP : public NCE500PP {
 public:
  explicit NCEBurnyPP(NestPostUi* ui);

 protected:
  bool UsesPlasmaCodes() const override;
};

}  // namespace korv
