#pragma once
// Header bytes of component and group files as the writers lay them out,
// for the tests of the file manager.
#include <cstdint>
#include <string>
#include <string_view>

namespace korv::testing {

inline void PutInt16(std::string& bytes, std::size_t at, std::int16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void PutText(std::string& bytes, std::size_t at, std::string_view text) {
  bytes.replace(at, text.size(), text);
}

// Both header blocks of a component file of `version`: the plate type, the
// description (78 characters, blank-padded) and the defining design, in
// block 1 before version 3 and in block 2 from version 3 on.
inline std::string ComponentHeader(std::int16_t version, std::int16_t plateType, std::string description,
                                   const std::string& drive, const std::string& dir, const std::string& name) {
  std::string block1(350, ' ');
  PutText(block1, 0, "011");
  PutInt16(block1, 46, plateType);
  description.resize(78, ' ');
  PutText(block1, 100, "03");
  PutText(block1, 102, description.substr(0, 40));
  PutText(block1, 150, "04");
  PutText(block1, 152, description.substr(40, 38));
  PutInt16(block1, 196, version);
  if (version < 3) {
    std::string d = drive, r = dir, n = name;
    d.resize(3, '\0');
    r.resize(13, '\0');
    n.resize(13, '\0');
    PutText(block1, 17, d);
    PutText(block1, 20, r);
    PutText(block1, 33, n);
    return block1 + std::string(40, 'g');  // geometry follows
  }
  std::string payload;
  for (const std::string* text : {&drive, &dir, &name}) {
    std::string field = *text;
    field.resize(51, '\0');
    payload += field;
  }
  std::string block2(350, ' ');
  std::size_t next = 0;
  for (std::size_t i = 0; i < block2.size() && next < payload.size(); ++i) {
    if (i % 50 >= 2) block2[i] = payload[next++];
  }
  return block1 + block2 + std::string(40, 'g');
}

// A group file's header: plate type at byte 3, description at byte 29.
inline std::string GroupHeader(std::int16_t plateType, std::string description) {
  std::string header(203, '\0');
  PutInt16(header, 3, plateType);
  description.resize(77, '\0');
  PutText(header, 29, description);
  return header + std::string(20, 'm');
}

}  // namespace korv::testing
