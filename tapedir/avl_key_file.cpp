#include "tapedir/avl_key_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/binio/binio.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "tapedir/avl_messages.h"
#include "tapedir/avl_records.h"
#include "tapedir/avl_tree.h"

namespace korv {

int ShowAvlMessage(AvlMessageSink* sink, const std::string& text, const std::string& caption, int style) {
  if (sink) return sink->ShowMessage(text, caption, style);
  return style == kAvlBoxAbortRetryIgnore ? kAvlAnswerAbort : kAvlAnswerOk;
}

using namespace avl;

struct AvlKeyEngine::Impl {
  struct Entry {
    std::FILE* file = nullptr;
    FileLock lock;
    int32_t current = 0;
    int32_t recordSize = 0;
  };
  Entry entries[kAvlFileTableSize];
  int32_t userSlot = 0;
  AvlMessageSink* sink = nullptr;

  ~Impl() {
    for (Entry& e : entries) CloseEntry(e);
  }

  static void CloseEntry(Entry& e) {
    if (e.file) std::fclose(e.file);
    e.file = nullptr;
    e.lock.Release();
    e.current = 0;
    e.recordSize = 0;
  }

  void Create(AvlKeyRequest& req, AvlKeyBuffers& buf);
  void Open(AvlKeyRequest& req, AvlKeyBuffers& buf);
  void Work(Entry& entry, AvlKeyRequest& req, AvlKeyBuffers& buf);
};


AvlKeyEngine::AvlKeyEngine() : impl_(new Impl) {}
AvlKeyEngine::~AvlKeyEngine() { delete impl_; }

void AvlKeyEngine::Impl::Create(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  char type = buf.TypeBuffer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(buf.TypeBuffer[0])));
  if (type != 'U' && type != 'D') {
    req.State = kAvlBadType;
    return;
  }
  Header h;
  if (req.ValueWord < 1 || req.LengthWord < 0 || req.RecordWord < 0 || req.RecordWord > kMaxRecord - 2 ||
      kHeaderBytes + req.ValueWord + req.LengthWord > 32767) {
    req.State = kAvlInvalidArgument;
    return;
  }
  h.KeyLength = static_cast<int16_t>(req.ValueWord);
  h.DataLength = static_cast<int16_t>(req.LengthWord);
  h.HeaderBlocks = static_cast<int16_t>(req.RecordWord);
  h.Root = static_cast<int16_t>(h.HeaderBlocks + 2);
  h.FreeHead = -1;
  h.HighestRecord = static_cast<int16_t>(h.HeaderBlocks + 1);
  h.KeyCount = 0;
  h.FileType = static_cast<int16_t>(static_cast<unsigned char>(type) | 0x80);
  std::string bytes = HeaderBytes(h);
  bytes.resize(static_cast<size_t>(h.RecordSize()) * static_cast<size_t>(h.HeaderBlocks + 1), '\0');
  // A file held open by another process is not replaced under it.
  FileLock lock;
  if (buf.PathBuffer.empty() || !lock.TryAcquire(buf.PathBuffer) || !WriteFileAtomically(buf.PathBuffer, bytes)) {
    req.State = kAvlCannotCreate;
  }
}

void AvlKeyEngine::Impl::Open(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  if (req.FileNumber < 0 || req.FileNumber >= kAvlFileTableSize) {
    req.State = kAvlInvalidArgument;
    return;
  }
  Entry& e = entries[req.FileNumber];
  CloseEntry(e);
  if (buf.PathBuffer.empty()) {
    req.State = kAvlCannotCreate;
    return;
  }
  errno = 0;
  std::FILE* f = std::fopen(buf.PathBuffer.c_str(), "r+b");
  if (!f) {
    req.State = OpenErrorState(errno);
    return;
  }
  // The exclusive open: no other opener while this one holds the file.
  FileLock lock;
  if (!lock.TryAcquire(buf.PathBuffer)) {
    std::fclose(f);
    req.State = kAvlInUse;
    return;
  }
  char raw[kHeaderBytes];
  int64_t size = FileSize(f);
  if (size < kHeaderBytes || !ReadAt(f, 0, raw, sizeof raw)) {
    std::fclose(f);
    req.State = kAvlDamaged;
    return;
  }
  Header h = ParseHeader(std::string_view(raw, sizeof raw));
  char want = buf.TypeBuffer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(buf.TypeBuffer[0])));
  int32_t state = kAvlDone;
  if (h.TypeLetter() != 'U' && h.TypeLetter() != 'D') {
    state = kAvlBadType;
  } else if (h.TypeLetter() != want) {
    state = kAvlTypeMismatch;
  } else if (!HeaderIsSound(h, size)) {
    state = kAvlDamaged;
  } else if (req.LengthWord < 0 || req.LengthWord > h.SlotCount()) {
    state = kAvlSlotOutOfRange;
  }
  if (state != kAvlDone) {
    std::fclose(f);
    req.State = state;
    return;
  }
  e.file = f;
  e.lock = std::move(lock);
  e.recordSize = h.RecordSize();
  e.current = 0;
  userSlot = req.LengthWord;
  req.ValueWord = h.KeyLength;
}

void AvlKeyEngine::Impl::Work(Entry& e, AvlKeyRequest& req, AvlKeyBuffers& buf) {
  char raw[kHeaderBytes];
  int64_t size = FileSize(e.file);
  if (size < kHeaderBytes || !ReadAt(e.file, 0, raw, sizeof raw)) throw AvlFault{kAvlDamaged};
  Header h = ParseHeader(std::string_view(raw, sizeof raw));
  if (!HeaderIsSound(h, size) || h.RecordSize() != e.recordSize) throw AvlFault{kAvlDamaged};
  bool dupFile = h.TypeLetter() == 'D';
  size_t keyLength = static_cast<size_t>(h.KeyLength);
  size_t dataLength = static_cast<size_t>(h.DataLength);

  // The search key: key and data side by side, copied with bounds.
  std::string searchKey(keyLength + dataLength, '\0');
  if (dupFile) {
    std::memcpy(searchKey.data(), buf.KeyBuffer.data(), std::min(keyLength, buf.KeyBuffer.size()));
    std::memcpy(searchKey.data() + keyLength, buf.DataBuffer.data(), std::min(dataLength, buf.DataBuffer.size()));
    if (dataLength > 0) {
      switch (req.Op) {
        case kAvlFindFirstOfKey:
          std::fill(searchKey.begin() + static_cast<long>(keyLength), searchKey.end(), '\0');
          break;
        case kAvlFindLastOfKey:
          std::fill(searchKey.begin() + static_cast<long>(keyLength), searchKey.end(), '\0');
          searchKey[keyLength] = '\xFF';
          break;
        case kAvlDelete:
        case kAvlFindThenNext:
        case kAvlFindThenPrevious:
          std::fill(searchKey.begin() + static_cast<long>(keyLength) + 1, searchKey.end(), '\0');
          break;
        default:
          break;
      }
    }
  } else {
    std::memcpy(searchKey.data(), buf.DataBuffer.data(), std::min(keyLength, buf.DataBuffer.size()));
  }

  Operation op(e.file, h);
  auto report = [&](int32_t rec, bool makeCurrent) {
    Node& n = op.Get(rec);
    req.ValueWord = n.Value;
    req.RecordWord = n.Reference;
    buf.KeyBuffer.assign(n.keyData, 0, keyLength);
    if (dupFile) buf.DataBuffer.assign(n.keyData, keyLength, dataLength);
    if (!makeCurrent) return;
    e.current = rec;
    if (userSlot > 0) {
      BinaryWriter w;
      w.I16(static_cast<int16_t>(rec));
      if (!WriteAt(e.file, kHeaderBytes - 2 + 2 * static_cast<int64_t>(userSlot), w.bytes())) {
        throw AvlFault{IoErrorState()};
      }
    }
  };
  auto step = [&](int direction) {
    if (e.current == 0) {
      req.State = kAvlNoCurrent;
      return;
    }
    int32_t rec = Neighbour(op, e.current, direction);
    if (rec == 0) {
      req.State = kAvlNoRecord;
      return;
    }
    report(rec, true);
  };

  switch (req.Op) {
    case kAvlFind: {
      if (h.KeyCount == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      Descent d = Descend(op, searchKey, keyLength + dataLength, keyLength);
      if (d.lastDirection != 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(d.stop, true);
      break;
    }
    case kAvlFindAtOrAfter:
    case kAvlFindFirstOfKey:
    case kAvlFindLastOfKey: {
      int32_t rec = FindAtOrAfter(op, searchKey, req.Op);
      if (rec == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(rec, true);
      break;
    }
    case kAvlFindThenNext:
    case kAvlFindThenPrevious: {
      int32_t rec = FindAtOrAfter(op, searchKey, req.Op);
      if (rec == 0) {
        req.State = kAvlNoCurrent;
        break;
      }
      int32_t next = Neighbour(op, rec, req.Op == kAvlFindThenNext ? kRight : kLeft);
      if (next == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(next, true);
      break;
    }
    case kAvlNext:
      step(kRight);
      break;
    case kAvlPrevious:
      step(kLeft);
      break;
    case kAvlFirst:
    case kAvlLast:
      if (h.KeyCount == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(Extreme(op, req.Op == kAvlFirst ? kLeft : kRight), true);
      break;
    case kAvlInsert:
      Insert(op, searchKey, req);
      break;
    case kAvlDelete: {
      int32_t deleted = 0;
      Delete(op, searchKey, req, deleted);
      if (deleted == 0) break;
      // The current record must not name a freed record.
      if (e.current == deleted) e.current = 0;
      if (op.header().KeyCount > 0) {
        Operation after(e.file, op.header());
        int32_t rec = FindAtOrAfter(after, searchKey, kAvlDelete);
        if (rec != 0) {
          Node& n = after.Get(rec);
          req.ValueWord = n.Value;
          req.RecordWord = n.Reference;
          buf.KeyBuffer.assign(n.keyData, 0, keyLength);
          if (dupFile) buf.DataBuffer.assign(n.keyData, keyLength, dataLength);
        }
      }
      break;
    }
    case kAvlNextRecordNumber:
      req.RecordWord = h.FreeHead != -1 ? h.FreeHead : h.HighestRecord + 1;
      break;
    case kAvlSetValue: {
      if (e.current == 0) {
        req.State = kAvlNoCurrent;
        break;
      }
      op.Get(e.current).Value = static_cast<int16_t>(req.ValueWord);
      op.Flush(false, 0, 0);
      break;
    }
    case kAvlSetAllValues: {
      BinaryWriter w;
      w.I16(static_cast<int16_t>(req.ValueWord));
      for (int32_t rec = h.FirstNode(); rec <= h.HighestRecord; ++rec) {
        char value[2];
        int64_t at = op.Offset(rec) + 14;
        if (!ReadAt(e.file, at, value, 2)) throw AvlFault{kAvlDamaged};
        if (std::memcmp(value, w.bytes().data(), 2) != 0 && !WriteAt(e.file, at, w.bytes())) {
          throw AvlFault{IoErrorState()};
        }
      }
      break;
    }
    case kAvlCount:
      req.ValueWord = h.KeyCount;
      break;
    case kAvlLastKey: {
      if (h.KeyCount == 0 || userSlot <= 0) {
        req.State = kAvlNoRecord;
        break;
      }
      char raw2[2];
      if (!ReadAt(e.file, kHeaderBytes - 2 + 2 * static_cast<int64_t>(userSlot), raw2, 2)) {
        throw AvlFault{kAvlDamaged};
      }
      int16_t slot = BinaryReader(std::string_view(raw2, 2)).I16();
      if (slot == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      char text[160];
      if (slot < h.FirstNode() || slot > h.HighestRecord) {
        std::snprintf(text, sizeof text, "Invalid Record No - last key TRN=%d HRN=%d NoHdBlks=%d \n", slot,
                      h.HighestRecord, h.HeaderBlocks);
        ShowAvlMessage(sink, text, "AVL Error", kAvlBoxOk);
        req.State = kAvlBadLastKey;
        break;
      }
      std::string bytes(static_cast<size_t>(h.RecordSize()), '\0');
      if (!ReadAt(e.file, op.Offset(slot), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
      Node n = ParseNode(bytes);
      if (n.Side == kLeft || n.Side == kRight || slot == h.Root) {
        report(slot, true);
      } else {
        std::snprintf(text, sizeof text, "Cannot find last key TRN=%d HRN=%d NoHdBlks=%d \n", slot,
                      h.HighestRecord, h.HeaderBlocks);
        ShowAvlMessage(sink, text, "AVL Error", kAvlBoxOk);
        req.State = kAvlNoRecord;
      }
      break;
    }
    case kAvlLengths:
      req.ValueWord = h.KeyLength;
      req.LengthWord = h.DataLength;
      break;
    default:
      req.State = kAvlUnknownOp;
      break;
  }
}

void AvlKeyEngine::Run(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  req.State = kAvlDone;
  impl_->sink = sink_;
  if (req.Op < 1 || req.Op > kAvlNothing || req.Op == 20 || req.Op == 21) {
    req.State = kAvlUnknownOp;
    return;
  }
  if (req.Op == kAvlCreate) return impl_->Create(req, buf);
  if (req.Op == kAvlOpen) return impl_->Open(req, buf);
  if (req.FileNumber < 0 || req.FileNumber >= kAvlFileTableSize || !impl_->entries[req.FileNumber].file) {
    req.State = kAvlNotOpen;
    return;
  }
  Impl::Entry& e = impl_->entries[req.FileNumber];
  if (req.Op == kAvlClose) return Impl::CloseEntry(e);
  if (req.Op == kAvlNothing) return;
  // A failed operation leaves the caller's view as it was.
  AvlKeyRequest before = req;
  int32_t current = e.current;
  try {
    impl_->Work(e, req, buf);
  } catch (const AvlFault& fault) {
    req = before;
    req.State = fault.state;
    e.current = current;
  }
}

AvlKeyEngine& ProcessAvlKeyEngine() {
  static AvlKeyEngine engine;
  return engine;
}

int AvlKeyFileOp(AvlKeyRequest* request, AvlKeyBuffers* buffers) {
  if (!request || !buffers) return 0;
  ProcessAvlKeyEngine().Run(*request, *buffers);
  return 0;
}

}  // namespace korv
