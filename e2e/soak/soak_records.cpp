/*
 * Writes post and save records as lines of tab-separated fields, reads them back, and turns bytes,
 * times and numbers into readable text. A field is known only by its position, so Fields and its
 * counterpart PostFromFields or SaveFromFields must keep the same order. Reading is lenient: a
 * missing file gives no lines, and a missing field becomes empty text or 0.
 */
#include "e2e/soak/soak_records.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace korv::soak {

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kWhole: return "whole";
    case Outcome::kStored: return "stored";
    case Outcome::kRefused: return "refused";
    case Outcome::kLost: return "LOST";
  }
  return "?";
}

void AppendRecordLine(const std::filesystem::path& file, const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    // A tab or line end inside a field would shift the later fields or split the record, so it
    // becomes a space; the text read back then differs from what was given.
    for (char c : fields[i]) line += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
  }
  line += '\n';
  // One write of the whole line: a reader never meets half of it.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::vector<std::vector<std::string>> ReadRecordLines(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // Starting with one field, n tabs give n + 1 fields: a, tab, tab, b is read as a, an empty
    // field and b.
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '\t') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    lines.push_back(std::move(fields));
  }
  return lines;
}

namespace {

std::string Field(const std::vector<std::string>& fields, std::size_t i) { return i < fields.size() ? fields[i] : ""; }

std::int64_t Number(const std::string& text) {
  try {
    // stoll throws on empty text, on text that does not start with a number and on overflow; 12x
    // still gives 12.
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::vector<std::string> Fields(const PostRecord& post) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", post.seconds);
  return {post.station, std::to_string(post.wallMs), seconds, post.nest, std::to_string(post.machine),
          post.programId, post.tape, post.status};
}

PostRecord PostFromFields(const std::vector<std::string>& fields) {
  PostRecord post;
  post.station = Field(fields, 0);
  post.wallMs = Number(Field(fields, 1));
  post.seconds = std::atof(Field(fields, 2).c_str());
  post.nest = Field(fields, 3);
  post.machine = static_cast<int>(Number(Field(fields, 4)));
  post.programId = Field(fields, 5);
  post.tape = Field(fields, 6);
  post.status = Field(fields, 7);
  return post;
}

std::vector<std::string> Fields(const SaveRecord& save) {
  return {std::to_string(save.wallMs), save.saved, save.readBack, save.status};
}

SaveRecord SaveFromFields(const std::vector<std::string>& fields) {
  SaveRecord save;
  save.wallMs = Number(Field(fields, 0));
  save.saved = Field(fields, 1);
  save.readBack = Field(fields, 2);
  save.status = Field(fields, 3);
  return save;
}

std::string Visible(std::string_view bytes, std::size_t most) {
  auto show = [](std::string_view part) {
    std::string text;
    for (char ch : part) {
      // Without the cast, where char is signed, bytes from 0x80 up would be negative and be taken
      // for control characters; here they pass through as they are.
      const auto c = static_cast<unsigned char>(ch);
      switch (c) {
        case '\r': text += "<CR>"; break;
        case '\n': text += "<LF>"; break;
        case 0x14: text += "<DC4>"; break;
        case 0x04: text += "<EOT>"; break;
        default:
          if (c < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<x%02X>", c);
            text += hex;
          } else {
            text += ch;
          }
      }
    }
    return text;
  };
  if (bytes.size() <= most) return show(bytes);
  // With most = 8 and 20 bytes, this shows the first 4, a note of 12 bytes left out, and the last
  // 4. The limit counts raw bytes, not shown text, where a CR alone takes four characters.
  return show(bytes.substr(0, most / 2)) + " ...(" + std::to_string(bytes.size() - most) + " bytes)... " +
         show(bytes.substr(bytes.size() - most / 2));
}

std::int64_t WallNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string LocalClock(std::int64_t wallMs) {
  const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // In UTC, 3723004 ms gives 01:02:03.004. No date is shown, so times a whole day apart look the
  // same.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(wallMs % 1000));
  return text;
}

std::string Decimal(double value, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

}  // namespace korv::soak
