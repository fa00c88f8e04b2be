#pragma once
// A conversational (TNC) drilling tape read back as a control that keeps
// only the last definition of a tool number drills it: at each TOOL CALL the
// radius defined then, and until the next call the cycle, its depth and
// feed, and every place drilled (the modal X and Y of each move that drills:
// one followed by CYCL CALL, or ending in M99). The drilling tests and the
// desktop test of the customer's files read tapes with it.
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace korv::testing {

struct DrilledPlace {
  double x = 0, y = 0;
};

struct CalledTool {
  double radius = -1;
  std::vector<double> xs;  // the X of every move after the call that names one
  std::string cycle;       // "PECKING" or "TAPPING"
  double feed = -1;
  double depth = 0;        // as the tape gives it, negative into the plate
  std::vector<DrilledPlace> drilled;
};

inline std::vector<CalledTool> ReadCallsKeepingLastDefinition(const std::string& tape) {
  std::map<int, double> defined;
  std::vector<CalledTool> calls;
  std::istringstream in(tape);
  std::string line;
  const std::regex def(R"(TOOL DEF (\d+) L\+0 R\+?([-0-9.]+))");
  const std::regex call(R"(TOOL CALL (\d+) Z)");
  const std::regex cycle(R"(CYCL DEF \d\.0 (\w+))");
  const std::regex depth(R"(CYCL DEF \d\.2 DEPTH ([-+0-9.]+))");
  const std::regex feed(R"(CYCL DEF \d\.\d F(\d+(\.\d+)?))");
  const std::regex move(R"( L (X([-+0-9.]+))? ?(Y([-+0-9.]+))?)");
  const std::regex label(R"(^\d+ LBL \d+)");
  DrilledPlace at;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The subroutines after the program drill nothing.
    if (std::regex_search(line, label)) break;
    if (std::regex_search(line, m, def)) {
      defined[std::stoi(m[1])] = std::stod(m[2]);
    } else if (std::regex_search(line, m, call)) {
      const auto d = defined.find(std::stoi(m[1]));
      calls.push_back({d != defined.end() ? d->second : -1, {}, "", -1, 0, {}});
    } else if (std::regex_search(line, m, cycle) && !calls.empty()) {
      calls.back().cycle = m[1];
    } else if (std::regex_search(line, m, depth) && !calls.empty()) {
      calls.back().depth = std::stod(m[1]);
    } else if (std::regex_search(line, m, feed) && !calls.empty()) {
      calls.back().feed = std::stod(m[1]);
    } else if (line.find("CYCL CALL") != std::string::npos && !calls.empty()) {
      calls.back().drilled.push_back(at);
    } else if (std::regex_search(line, m, move) && (m[1].matched || m[3].matched) && !calls.empty() &&
               line.find("M30") == std::string::npos) {
      if (m[1].matched) {
        at.x = std::stod(m[2]);
        calls.back().xs.push_back(at.x);
      }
      if (m[3].matched) at.y = std::stod(m[4]);
      if (line.find("M99") != std::string::npos) calls.back().drilled.push_back(at);
    }
  }
  return calls;
}

}  // namespace korv::testing
