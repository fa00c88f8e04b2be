#pragma once
// The G-code word-address family: absolute (cut mode 1) or incremental
// (cut mode 2) coordinates in hundredths of a millimetre, modal G words
// left out when repeated. NUM1060PP is the family as its root writes it;
// DigiSafPP numbers every block, LaserPP carries its process and marking
// codes on the motion blocks, FarleyPP has its own block forms and codes.
#include <string>
#include <string_view>

#include "nest/postproc/nest_post_processor.h"

namespace korv {

inline constexpr int kAbsoluteCutMode = 1;
inline constexpr int kIncrementalCutMode = 2;

// A value after its address letter, with two decimals.
std::string AddressWord(char letter, double value);
// A class's default start code with its coordinate-mode word (G90, G91)
// made to agree with the cut mode.
std::string StartCodeForCutMode(std::string code, int cutMode);

class WordAddressPP : public NestPostProcessor {
 public:
  WordAddressPP(NestPostUi* ui, int cutMode);


  void StartProgram() override;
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
  void LowPowerPierce() override { lowPowerPierceRequest_ = 1; }
  void LowPowerCut() override { lowPowerCutRequest_ = 1; }
  void ProgramStop() override;
  int Reclamp() override;
  double RoundCoordinate(double value) override;
  void LineBlock(double dx, double dy) override;
  void ArcBlock(double dx, double dy, double i, double j, int direction) override;

 protected:
  // The block number word that starts a block ("N%d", advancing the
  // counter), or nothing where the class does not number its blocks.
  virtual std::string BlockStart() { return {}; }
  // A straight block from the current point to the target in absolute
  // coordinates.
  virtual void AbsoluteBlock(const Point& target);
  // The kerf words: -1 right, 0 off, 1 left.
  virtual std::string KerfWord(int side) const;
  // The line written when the plate is reclamped.
  virtual std::string ReclampWord() const { return "Reclamp"; }

  void WriteBlock(std::string_view text) { WriteTapeLine(BlockStart() + std::string(text), 1); }
  // Shows the message and abandons the run: the cut mode or output mode
  // gives no block form.
  [[noreturn]] void AbandonUnknownCutMode();
  // The G word of a straight block, empty when it repeats the modal word;
  // the modal word follows.
  std::string StraightGWord();
  // The pending suffix, cleared.
  std::string TakeSuffix();
  // The pre-pierce sequence when the plate is thick enough for it.
  void WritePrePierce();
  std::string PierceDwell() const;
  std::string Dwell(double seconds) const;
  // Appends to the line written last, still held back.
  void AppendToHeldLine(std::string_view text);
  // A loop written out: its label block, and the jump back to it.
  void WriteLoopLabel();
  void WriteLoopJump();

  int cutMode_;
  int modal_ = -1;
  int loopLabel_ = 0;
  std::string suffix_;
  int lowPowerPierceRequest_ = 0;
  int lowPowerCutRequest_ = 0;
};

class NUM1060PP : public WordAddressPP {
 public:
  NUM1060PP(NestPostUi* ui, int cutMode);
};

class DigiSafPP : public WordAddressPP {
 public:
  DigiSafPP(NestPostUi* ui, int cutMode);

  void ProcessOn() override;
  void ProcessOff() override;
  void LineOn() override;
  void LineOff() override;

 protected:
  std::string BlockStart() override { return FormatBlockNumber(); }
};

class LaserPP : public WordAddressPP {
 public:
  LaserPP(NestPostUi* ui, int cutMode);

  void StartProgram() override;
  void BeginLoop() override;
  void EndLoop() override;
  void ProcessOn() override;
  void ProcessOff() override;
  void ProgramStop() override;
  void LineOn() override;
  void LineOff() override;

 protected:
  std::string BlockStart() override { return FormatBlockNumber(); }
  std::string ReclampWord() const override { return "G4M19"; }

 private:
  // Clears on codes no move has carried yet; true when there were some.
  bool DropPendingOnCodes();
};

class FarleyPP : public WordAddressPP {
 public:
  FarleyPP(NestPostUi* ui, int cutMode);

  void StartProgram() override;
  void BeginLoop() override;
  void EndLoop() override;
  void ProcessOn() override;
  void ProcessOff() override;
  void LowPowerPierce() override {}
  void LowPowerCut() override {}
  int Reclamp() override;
  void LineOffset(int on) override;
  void LineOn() override;
  void LineOff() override;
  void LineBlock(double dx, double dy) override;
  void ArcBlock(double dx, double dy, double i, double j, int direction) override;

 protected:
  void AbsoluteBlock(const Point& target) override;
  std::string KerfWord(int side) const override;

 private:
  // "N%dG00" for a rapid, "G01" for a cut or a marked line.
  std::string FarleyGWord();

  // How far the plate has been reclamped since the control was last sent
  // a place. Absolute words are places on the plate and the tape tells the
  // control of no reclamp, so the control still stands where the last block
  // sent it: this much short of the base's shifted current point. A word
  // that repeats the shifted point's coordinate is then no repeat.
  double unsentReclamp_ = 0;
};

}  // namespace korv
