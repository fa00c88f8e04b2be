#pragma once
// A key file driven through the engine's parameter block, for tests: one
// call per operation, the request and the reported key and data kept.
#include <string>
#include <utility>

#include "tapedir/avl_key_file.h"

namespace korv::testing {

class KeyFile {
 public:
  KeyFile(AvlKeyEngine& engine, std::string path, int fileNumber = 0)
      : engine_(engine), path_(std::move(path)), fileNumber_(fileNumber) {}

  int Create(const char* type, int keyLength, int dataLength, int headerBlocks) {
    AvlKeyRequest r;
    r.Op = kAvlCreate;
    r.ValueWord = keyLength;
    r.LengthWord = dataLength;
    r.RecordWord = headerBlocks;
    AvlKeyBuffers b;
    b.PathBuffer = path_;
    b.TypeBuffer = type;
    engine_.Run(r, b);
    return r.State;
  }
  int Open(const char* type, int userSlot = 1) {
    AvlKeyRequest r;
    r.Op = kAvlOpen;
    r.FileNumber = fileNumber_;
    r.LengthWord = userSlot;
    AvlKeyBuffers b;
    b.PathBuffer = path_;
    b.TypeBuffer = type;
    engine_.Run(r, b);
    return r.State;
  }
  // Runs `op` with key (and data for "D" files); the reported record is kept.
  int Run(int op, const std::string& key = "", const std::string& data = "", int lengthWord = 0, int valueWord = 0) {
    AvlKeyRequest r;
    r.Op = op;
    r.FileNumber = fileNumber_;
    r.LengthWord = lengthWord;
    r.ValueWord = valueWord;
    AvlKeyBuffers b;
    if (dupFile_) {
      b.KeyBuffer = key;
      b.DataBuffer = data;
    } else {
      b.DataBuffer = key;
    }
    engine_.Run(r, b);
    last = r;
    key_ = b.KeyBuffer.substr(0, b.KeyBuffer.find('\0'));
    data_ = b.DataBuffer;
    return r.State;
  }
  void SetDupFile(bool d) { dupFile_ = d; }
  const std::string& key() const { return key_; }
  const std::string& data() const { return data_; }
  AvlKeyRequest last;

 private:
  AvlKeyEngine& engine_;
  std::string path_;
  int fileNumber_;
  bool dupFile_ = false;
  std::string key_, data_;
};

}  // namespace korv::testing
