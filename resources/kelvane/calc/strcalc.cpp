#include "resources/kelvane/calc/strcalc.h"

#include <cmath>
#include <string>

#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// Table bounds of one expression: error positions and the limits stored
// macros were written against depend on these sizes; an expression that
// would overflow one is refused with error 5.
constexpr int kMaxNumbers = 39;
constexpr int kMaxOperators = 59;
constexpr int kMaxTokens = 64;
constexpr int kMaxDepth = 9;       // bracket levels, explicit and implicit
constexpr int kMaxImplicit = 9;    // open implicit brackets (^ and functions)
constexpr int kMaxTreeDepth = 29;  // nodes on the path from the top
constexpr int kMaxStack = 14;      // value stack entries

constexpr double kPi = 3.14159265358979;
constexpr const char* kPiText = "3.14159265358979";

enum Code : int {
  kPlus = 1,
  kMinus = 2,
  kTimes = 3,
  kDivide = 4,
  kPower = 5,
  kOpen = 10,
  kClose = 11,
  kAbs = 100,
  kExp = 101,
  kLn = 102,
  kInt = 103,
  kSgn = 104,
  kSqr = 105,
  kLog = 106,
  kCos = 200,
  kSin = 201,
  kTan = 202,
  kAtn = 300,
  kAsn = 301,
  kAcs = 302,
  kUnknown = 999,
  kNegate = 1000,
};

struct TokenName {
  const char* name;
  int code;
};

// In the order of lookup. "PI" never gets here: it is read as a number.
constexpr TokenName kTokenTable[] = {
    {"+", kPlus},  {"-", kMinus}, {"*", kTimes}, {"/", kDivide}, {"^", kPower}, {"{", kOpen},
    {"(", kOpen},  {"[", kOpen},  {"}", kClose}, {")", kClose},  {"]", kClose}, {"COS", kCos},
    {"SIN", kSin}, {"TAN", kTan}, {"SQR", kSqr}, {"ATN", kAtn},  {"ASN", kAsn}, {"ACS", kAcs},
    {"ABS", kAbs}, {"EXP", kExp}, {"LN", kLn},   {"INT", kInt},  {"SGN", kSgn}, {"LOG", kLog},
};

int LookUpName(const std::string& name) {
  for (const TokenName& t : kTokenTable) {
    if (name == t.name) return t.code;
  }
  return kUnknown;
}

bool IsBinary(int code) { return code >= kPlus && code <= kPower; }
bool IsFunction(int code) {
  return (code >= kAbs && code <= kLog) || (code >= kCos && code <= kTan) || (code >= kAtn && code <= kAcs);
}

// One evaluation, in steps whose order decides which error a faulty
// expression reports: tokenise, check the syntax, build a binary tree by
// precedence, evaluate it in post-order; each step does nothing once an
// error is set. Token, number and operator indexes start at 1; node 0 is
// the holder whose right child is the top.
class Calculator {
 public:
  CalcAnswer Run(std::string_view text, int decimals);

 private:
  void ParseFnct();
  void StoreNumber();
  void StoreName(int position);
  void PrimaryErrorHandling();
  void SetUpTree();
  void CalcResult();
  void EvaluateNode(int node);

  void OpenLevel(int holder);
  void CloseLevel();
  void OpenImplicit(int holder);
  void CloseImplicitAtDepth();
  bool Push(double value);

  void Fail(int code, int position) {
    if (ercod_ == kCalcOk) {
      ercod_ = code;
      erlk_ = position;
    }
  }
  int TokenCode(int t) const { return prn_[t] < 0 ? orn_[0][-prn_[t]] : 0; }
  int TokenPosition(int t) const { return prn_[t] < 0 ? orn_[1][-prn_[t]] : 0; }
  bool IsNumber(int t) const { return prn_[t] > 0; }

  std::string astr_;
  std::string nstr_;
  std::string ostr_;
  bool numberPending_ = false;
  bool pointSeen_ = false;

  int prn_[kMaxTokens + 1] = {};
  int pcnt_ = 1;
  double nrn_[kMaxNumbers + 1] = {};
  int n_ = 1;
  int orn_[2][kMaxOperators + 1] = {};
  int o_ = 1;
  int qrn_[kMaxTokens + 1][3] = {};  // left, right, parent
  int brn_[kMaxDepth + 1] = {};
  int brkt_ = 0;
  int k_[kMaxImplicit + 1] = {};
  int exb_ = 0;
  int cur_ = 0;
  double st_[kMaxStack + 1] = {};
  int sptr_ = 0;
  int ercod_ = kCalcOk;
  int erlk_ = 0;
};

CalcAnswer Calculator::Run(std::string_view text, int decimals) {
  CalcAnswer result;
  if (text.empty()) {
    result.error = kCalcTooLong;
    return result;
  }
  astr_.assign(text);
  ParseFnct();
  PrimaryErrorHandling();
  SetUpTree();
  CalcResult();
  result.error = ercod_;
  result.position = erlk_;
  if (ercod_ != kCalcOk) return result;

  // Half away from zero on the magnitude, sign kept. Past 2^52 a double has
  // no fraction left at this scale, so the value is already rounded.
  double v = st_[1];
  double scale = std::pow(10.0, decimals);
  double rounded = v;
  if (scale == 0.0) {
    rounded = 0.0;
  } else if (std::isfinite(scale)) {
    double scaled = std::fabs(v) * scale;
    if (scaled < 4503599627370496.0) rounded = std::floor(scaled + 0.5) / scale * (v < 0 ? -1.0 : 1.0);
  }
  if (rounded == 0.0) rounded = 0.0;  // never hand out -0
  result.value = rounded;
  return result;
}

void Calculator::ParseFnct() {
  if (astr_.size() > static_cast<size_t>(kCalcMaxText)) {
    Fail(kCalcTooLong, 0);
    return;
  }
  std::string compact;
  for (char c : astr_) {
    if (c != ' ') compact += c;
  }
  astr_ = compact;
  if (astr_.empty()) {
    Fail(kCalcTooLong, 0);
    return;
  }

  bool previousWasNumber = false;
  const int length = static_cast<int>(astr_.size());
  for (int i = 0; i < length && ercod_ == kCalcOk; ++i) {
    char c = astr_[i];
    bool numberChar = (c >= '0' && c <= '9') || (c == '.' && !pointSeen_);
    if (numberChar) {
      if (!previousWasNumber) {
        StoreName(i - 1);
        nstr_.clear();
      }
      if (c == '.') pointSeen_ = true;
      nstr_ += c;
      numberPending_ = true;
    } else {
      c = UpperAsciiChar(c);
      astr_[i] = c;
      if (numberPending_) StoreNumber();
      if (ercod_ != kCalcOk) break;
      if (c >= 'A' && c <= 'Z') {
        ostr_ += c;
      } else {
        StoreName(i - 1);
        if (ercod_ != kCalcOk) break;
        ostr_ = std::string(1, c);
        StoreName(i);
      }
    }
    previousWasNumber = numberChar;
  }
  if (ercod_ != kCalcOk) return;
  if (numberPending_) {
    StoreNumber();
  } else {
    StoreName(length - 1);
  }
}

// Fn5000: the pending number text becomes the next number token.
void Calculator::StoreNumber() {
  numberPending_ = false;
  if (pcnt_ > 1 && IsNumber(pcnt_ - 1)) {
    Fail(kCalcUnbalanced, 0);
    return;
  }
  if (n_ > kMaxNumbers || pcnt_ > kMaxTokens) {
    Fail(kCalcTooLong, 0);
    return;
  }
  // Only digits and at most one point reach here; a lone point reads as 0.
  nrn_[n_] = StrToDoubleC(nstr_);
  prn_[pcnt_++] = n_++;
  pointSeen_ = false;
}

// Fn4000: the pending name or operator character becomes a token.
void Calculator::StoreName(int position) {
  if (ostr_.empty()) return;
  if (ostr_ == "PI") {
    ostr_.clear();
    nstr_ = kPiText;
    StoreNumber();
    return;
  }
  if (o_ > kMaxOperators || pcnt_ > kMaxTokens) {
    ostr_.clear();
    Fail(kCalcTooLong, 0);
    return;
  }
  int code = LookUpName(ostr_);
  if (code == kMinus && (pcnt_ == 1 || (!IsNumber(pcnt_ - 1) && TokenCode(pcnt_ - 1) != kClose))) {
    code = kNegate;
  }
  orn_[0][o_] = code;
  orn_[1][o_] = position;
  prn_[pcnt_++] = -o_;
  ++o_;
  ostr_.clear();
}

void Calculator::PrimaryErrorHandling() {
  if (ercod_ != kCalcOk) return;
  const int last = pcnt_ - 1;

  int balance = 0;
  for (int t = 1; t <= last && balance >= 0; ++t) {
    if (TokenCode(t) == kOpen) ++balance;
    if (TokenCode(t) == kClose) --balance;
  }
  if (balance != 0) return Fail(kCalcUnbalanced, 0);

  for (int t = 1; t <= last; ++t) {
    if (TokenCode(t) == kUnknown) return Fail(kCalcUnknownName, TokenPosition(t));
  }

  if (IsBinary(TokenCode(1))) return Fail(kCalcSyntax, 1);

  // Two binary operators in a row, or one straight after an opening bracket
  // (the tree builder would have no left operand for it).
  for (int t = 2; t <= last; ++t) {
    int before = TokenCode(t - 1);
    if (IsBinary(TokenCode(t)) && (IsBinary(before) || before == kOpen)) {
      return Fail(kCalcSyntax, TokenPosition(t));
    }
  }

  if (!IsNumber(last) && TokenCode(last) != kClose) {
    return Fail(kCalcSyntax, static_cast<int>(astr_.size()));
  }

  // No implied multiplication: 2(3), 2SIN30, and likewise (2)(3) and
  // (2)SIN30, which would otherwise evaluate to one of the two operands.
  for (int t = 2; t <= last; ++t) {
    int code = TokenCode(t);
    if ((IsFunction(code) || code == kOpen) && (IsNumber(t - 1) || TokenCode(t - 1) == kClose)) {
      return Fail(kCalcSyntax, TokenPosition(t));
    }
  }

  for (int t = 1; t < last; ++t) {
    if (TokenCode(t) == kNegate && IsBinary(TokenCode(t + 1))) return Fail(kCalcSyntax, 1);
  }

  for (int t = 2; t <= last; ++t) {
    if (TokenCode(t) == kClose && !IsNumber(t - 1) && TokenCode(t - 1) != kClose) {
      return Fail(kCalcSyntax, TokenPosition(t));
    }
  }

  for (int t = 1; t < last; ++t) {
    if (!IsFunction(TokenCode(t)) || IsNumber(t + 1)) continue;
    int next = TokenCode(t + 1);
    if (next != kOpen && next != kNegate) return Fail(kCalcSyntax, TokenPosition(t));
  }

  for (int t = 1; t < last; ++t) {
    if (TokenCode(t) == kClose && IsNumber(t + 1)) return Fail(kCalcSyntax, TokenPosition(t));
  }
}

void Calculator::OpenLevel(int holder) {
  if (brkt_ >= kMaxDepth) return Fail(kCalcTooLong, 0);
  ++brkt_;
  brn_[brkt_] = holder;
}

void Calculator::CloseLevel() {
  if (brkt_ <= 0) return Fail(kCalcUnbalanced, 0);
  cur_ = qrn_[brn_[brkt_]][1];
  --brkt_;
}

// Fn25500: ^ and functions bracket their operand without a bracket token.
void Calculator::OpenImplicit(int holder) {
  if (exb_ >= kMaxImplicit) return Fail(kCalcTooLong, 0);
  OpenLevel(holder);
  if (ercod_ != kCalcOk) return;
  k_[++exb_] = brkt_;
}

// Fn25600, innermost implicit bracket only: the enclosing one stays open
// even when it is complete too (this decides how 2*2^SIN30+1 groups).
void Calculator::CloseImplicitAtDepth() {
  if (exb_ > 0 && k_[exb_] == brkt_) {
    CloseLevel();
    --exb_;
  }
}

void Calculator::SetUpTree() {
  if (ercod_ != kCalcOk) return;
  cur_ = 0;
  for (int i = 1; i < pcnt_ && ercod_ == kCalcOk; ++i) {
    if (IsNumber(i)) {
      if (qrn_[cur_][1] != 0) return Fail(kCalcSyntax, 0);
      qrn_[cur_][1] = i;
      qrn_[i][2] = cur_;
      cur_ = i;
      CloseImplicitAtDepth();
      continue;
    }
    const int code = TokenCode(i);
    const int position = TokenPosition(i);
    if (code == kPlus || code == kMinus) {
      int holder = brn_[brkt_];
      int top = qrn_[holder][1];
      if (top == 0) return Fail(kCalcSyntax, position);
      qrn_[i][0] = top;
      qrn_[top][2] = i;
      qrn_[holder][1] = i;
      qrn_[i][2] = holder;
      cur_ = i;
    } else if (code == kTimes || code == kDivide || code == kPower) {
      int parent = qrn_[cur_][2];
      int parentCode = parent == 0 ? 0 : TokenCode(parent);
      bool takeCurrent = code == kPower || parent == 0 || parentCode == kPlus || parentCode == kMinus ||
                         parent == brn_[brkt_];
      int operand = takeCurrent ? cur_ : parent;
      if (operand == 0) return Fail(kCalcSyntax, position);
      int above = qrn_[operand][2];
      if (qrn_[above][0] == operand) {
        qrn_[above][0] = i;
      } else {
        qrn_[above][1] = i;
      }
      qrn_[i][2] = above;
      qrn_[i][0] = operand;
      qrn_[operand][2] = i;
      cur_ = i;
      if (code == kPower) OpenImplicit(above);
    } else if (IsFunction(code) || code == kNegate) {
      if (qrn_[cur_][1] != 0) return Fail(kCalcSyntax, position);
      int holder = cur_;
      qrn_[holder][1] = i;
      qrn_[i][2] = holder;
      if (code != kNegate) OpenImplicit(holder);
      cur_ = i;
    } else if (code == kOpen) {
      OpenLevel(cur_);
    } else if (code == kClose) {
      CloseLevel();
      if (ercod_ == kCalcOk) CloseImplicitAtDepth();
    } else {
      return Fail(kCalcSyntax, position);
    }
  }
}

bool Calculator::Push(double value) {
  if (sptr_ >= kMaxStack) {
    Fail(kCalcTooLong, 0);
    return false;
  }
  st_[++sptr_] = value;
  return true;
}

void Calculator::CalcResult() {
  if (ercod_ != kCalcOk) return;
  const int top = qrn_[0][1];
  if (top == 0) return Fail(kCalcSyntax, 0);

  // Post-order walk with the path kept in t; stage: 0 left next, 1 right
  // next, 2 evaluate.
  int t[kMaxTreeDepth + 1] = {};
  int stage[kMaxTreeDepth + 1] = {};
  int lev = 1;
  t[1] = top;
  while (lev > 0 && ercod_ == kCalcOk) {
    int node = t[lev];
    int next = 0;
    if (stage[lev] == 0) {
      stage[lev] = 1;
      next = qrn_[node][0];
    } else if (stage[lev] == 1) {
      stage[lev] = 2;
      next = qrn_[node][1];
    } else {
      EvaluateNode(node);
      --lev;
      continue;
    }
    if (next == 0) continue;
    if (lev >= kMaxTreeDepth) return Fail(kCalcTooLong, 0);
    ++lev;
    t[lev] = next;
    stage[lev] = 0;
  }
  if (ercod_ == kCalcOk && sptr_ != 1) Fail(kCalcSyntax, 0);
}

// Fn40000; an error takes the position stored for the node (Fn45000).
void Calculator::EvaluateNode(int node) {
  if (IsNumber(node)) {
    Push(nrn_[prn_[node]]);
    return;
  }
  const int code = TokenCode(node);
  const int position = TokenPosition(node);
  double result = 0.0;
  if (IsBinary(code)) {
    if (sptr_ < 2) return Fail(kCalcSyntax, position);
    double left = st_[sptr_ - 1];
    double right = st_[sptr_];
    switch (code) {
      case kPlus: result = left + right; break;
      case kMinus: result = left - right; break;
      case kTimes: result = left * right; break;
      case kDivide:
        if (right == 0.0) return Fail(kCalcDivideByZero, position);
        result = left / right;
        break;
      default: result = std::pow(left, right); break;
    }
    --sptr_;
  } else {
    if (sptr_ < 1) return Fail(kCalcSyntax, position);
    double x = st_[sptr_];
    switch (code) {
      case kNegate: result = -x; break;
      case kCos: result = std::cos(x * kPi / 180); break;
      case kSin: result = std::sin(x * kPi / 180); break;
      case kTan: result = std::tan(x * kPi / 180); break;
      case kAtn: result = std::atan(x) / kPi * 180; break;
      case kAsn:
        if (std::fabs(x) >= 1) return Fail(kCalcArcDomain, position);
        result = std::atan(x / std::sqrt(1 - x * x)) / kPi * 180;
        break;
      case kAcs:
        if (std::fabs(x) >= 1) return Fail(kCalcArcDomain, position);
        result = (1.570796326794895 - std::atan(x / std::sqrt(1 - x * x))) / kPi * 180;
        break;
      case kSqr:
        if (x < 0) return Fail(kCalcSqrtNegative, position);
        result = std::sqrt(x);
        break;
      case kLn:
        if (x <= 0) return Fail(kCalcLogDomain, position);
        result = std::log(x);
        break;
      case kLog:
        if (x <= 0) return Fail(kCalcLogDomain, position);
        result = std::log(x) / std::log(10.0);
        break;
      case kInt: result = std::floor(x); break;
      case kSgn: result = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); break;
      case kAbs: result = std::fabs(x); break;
      case kExp: result = std::exp(x); break;
      default: return Fail(kCalcSyntax, position);
    }
  }
  // An overflowing power or EXP, or a power without a real value, is an
  // error: a field must never take "inf" or "nan" as a dimension.
  if (!std::isfinite(result)) return Fail(kCalcNotFinite, position);
  st_[sptr_] = result;
}

}  // namespace

CalcAnswer EvaluateExpression(std::string_view text, int decimals) {
  Calculator calculator;
  return calculator.Run(text, decimals);
}

}  // namespace korv
