#include "tapedir/avl_key_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/binio/binio.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/file_lock.h"
#include "platform/text/ansi_case.h"
#include "tapedir/avl_file_bytes.h"
#include "tapedir/avl_journal.h"
#include "tapedir/avl_messages.h"
#include "tapedir/avl_records.h"
#include "tapedir/avl_tree.h"

namespace korv {

int ShowAvlMessage(MessageSink* sink, const std::string& text, const std::string& caption, unsigned style) {
  if (sink) return sink->ShowMessageBox(text, caption, style);
  return style == MB_ABORTRETRYIGNORE ? IDABORT : IDOK;
}

using namespace avl;

struct AvlKeyEngine::Impl {
  struct Entry {
    OpenKeyFile file;
    FileLock lock;
    int32_t current = 0;
    int32_t recordSize = 0;
  };
  Entry entries[kAvlFileTableSize];
  int32_t userSlot = 0;
  MessageSink* sink = nullptr;

  ~Impl() {
    for (Entry& e : entries) CloseEntry(e);
  }

  static void CloseEntry(Entry& e) {
    e.file.Close();
    e.lock.Release();
    e.current = 0;
    e.recordSize = 0;
  }

  void Create(AvlKeyRequest& req, AvlKeyBuffers& buf);
  void Open(AvlKeyRequest& req, AvlKeyBuffers& buf);
  void Work(Entry& entry, AvlKeyRequest& req, AvlKeyBuffers& buf);
  class Call;
  enum class Reading { kRecords, kWholeFile, kUpdate };
};


AvlKeyEngine::AvlKeyEngine() : impl_(new Impl) {}
AvlKeyEngine::~AvlKeyEngine() { delete impl_; }

void AvlKeyEngine::Impl::Create(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  char type = buf.TypeBuffer.empty() ? '\0' : UpperAsciiChar(buf.TypeBuffer[0]);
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
  if (buf.PathBuffer.empty() || lock.TryAcquire(buf.PathBuffer) != LockState::kAcquired || !WriteFileAtomically(buf.PathBuffer, bytes)) {
    req.State = kAvlCannotCreate;
    return;
  }
  // A journal left by a crash belonged to the file just replaced.
  std::error_code ignored;
  RemoveBeneathDrive(JournalPathFor(buf.PathBuffer), ignored);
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
  if (!e.file.Open(buf.PathBuffer)) {
    req.State = OpenErrorState(errno);
    return;
  }
  // The exclusive open: no other opener while this one holds the file.
  FileLock lock;
  if (lock.TryAcquire(buf.PathBuffer) != LockState::kAcquired) {
    e.file.Close();
    req.State = kAvlInUse;
    return;
  }
  // The holder before us may have replaced the file after our open above:
  // work on the file as it stands now that nobody else can replace it, and
  // finish or undo an update that a crash cut short.
  int recoverError = 0;
  if (!e.file.Open(buf.PathBuffer)) {
    req.State = OpenErrorState(errno);
    return;
  }
  if (!RecoverKeyFile(e.file, &recoverError)) {
    e.file.Close();
    req.State = 100 + recoverError;
    return;
  }
  if (!e.file.Refresh()) {
    const int32_t state = IoErrorState();
    e.file.Close();
    req.State = state;
    return;
  }
  char raw[kHeaderBytes];
  int64_t size = e.file.Size();
  if (size < kHeaderBytes || !e.file.Read(0, raw, sizeof raw)) {
    e.file.Close();
    req.State = kAvlDamaged;
    return;
  }
  Header h = ParseHeader(std::string_view(raw, sizeof raw));
  char want = buf.TypeBuffer.empty() ? '\0' : UpperAsciiChar(buf.TypeBuffer[0]);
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
    e.file.Close();
    req.State = state;
    return;
  }
  e.lock = std::move(lock);
  e.recordSize = h.RecordSize();
  e.current = 0;
  userSlot = req.LengthWord;
  req.ValueWord = h.KeyLength;
}

namespace {

// The header of an open key file, read afresh and checked against the
// file's size and the record size it had when it was opened.
Header ReadSoundHeader(KeyFileBytes& file, int32_t recordSize) {
  char raw[kHeaderBytes];
  int64_t size = file.Size();
  if (size < kHeaderBytes || !file.Read(0, raw, sizeof raw)) throw AvlFault{kAvlDamaged};
  Header h = ParseHeader(std::string_view(raw, sizeof raw));
  if (!HeaderIsSound(h, size) || h.RecordSize() != recordSize) throw AvlFault{kAvlDamaged};
  return h;
}

// The search key of an operation: key and data side by side, copied with
// bounds. In a file of duplicate keys the data part is cleared (or set to
// sort last) where the operation looks for a key regardless of its data.
std::string BuildSearchKey(const Header& h, int op, const AvlKeyBuffers& buf) {
  const size_t keyLength = static_cast<size_t>(h.KeyLength);
  const size_t dataLength = static_cast<size_t>(h.DataLength);
  std::string searchKey(keyLength + dataLength, '\0');
  if (h.TypeLetter() != 'D') {
    std::memcpy(searchKey.data(), buf.DataBuffer.data(), std::min(keyLength, buf.DataBuffer.size()));
    return searchKey;
  }
  std::memcpy(searchKey.data(), buf.KeyBuffer.data(), std::min(keyLength, buf.KeyBuffer.size()));
  std::memcpy(searchKey.data() + keyLength, buf.DataBuffer.data(), std::min(dataLength, buf.DataBuffer.size()));
  if (dataLength == 0) return searchKey;
  switch (op) {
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
  return searchKey;
}

// The operations that change the file's records; their writes are kept aside
// and reach the file together when they are complete (avl_journal.h).
bool IsUpdate(int op) {
  return op == kAvlInsert || op == kAvlDelete || op == kAvlSetValue || op == kAvlSetAllValues;
}

}  // namespace

// One operation on an open file: the file's header, the search key built
// from the caller's buffers, and one function per kind of operation.
class AvlKeyEngine::Impl::Call {
 public:
  Call(Impl& impl, Entry& e, AvlKeyRequest& req, AvlKeyBuffers& buf, Reading reading)
      : impl_(impl),
        e_(e),
        req_(req),
        buf_(buf),
        file_(FileFor(e.file, reading)),
        h_(ReadSoundHeader(file_, e.recordSize)),
        dupFile_(h_.TypeLetter() == 'D'),
        keyLength_(static_cast<size_t>(h_.KeyLength)),
        dataLength_(static_cast<size_t>(h_.DataLength)),
        searchKey_(BuildSearchKey(h_, req.Op, buf)),
        op_(file_, h_) {}

  // First, then next after next while `take` wants more, as those
  // operations one after the other would run them, on one reading of the
  // whole file: the caller's slot is written once, at the end.
  void Walk(const std::function<bool()>& take) {
    if (h_.KeyCount == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    int32_t rec = Extreme(op_, kLeft);
    try {
      for (;;) {
        // Each step's records are its own, as in an operation of its own.
        Operation step(file_, h_);
        Return(step.Get(rec));
        e_.current = rec;
        if (!take()) break;
        rec = Neighbour(step, rec, kRight);
        if (rec == 0) {
          req_.State = kAvlNoRecord;
          break;
        }
      }
    } catch (const AvlFault&) {
      WriteSlot(e_.current);
      throw;
    }
    WriteSlot(e_.current);
  }

  void Run() {
    switch (req_.Op) {
      case kAvlFind:
        Find();
        break;
      case kAvlFindAtOrAfter:
      case kAvlFindFirstOfKey:
      case kAvlFindLastOfKey:
        FindAtOrAfterKey();
        break;
      case kAvlFindThenNext:
      case kAvlFindThenPrevious:
        FindThenStep();
        break;
      case kAvlNext:
        Step(kRight);
        break;
      case kAvlPrevious:
        Step(kLeft);
        break;
      case kAvlFirst:
      case kAvlLast:
        FirstOrLast();
        break;
      case kAvlInsert:
        Insert(op_, searchKey_, req_);
        break;
      case kAvlDelete:
        DeleteKey();
        break;
      case kAvlNextRecordNumber:
        req_.RecordWord = h_.FreeHead != -1 ? h_.FreeHead : h_.HighestRecord + 1;
        break;
      case kAvlSetValue:
        SetValue();
        break;
      case kAvlSetAllValues:
        SetAllValues();
        break;
      case kAvlCount:
        req_.ValueWord = h_.KeyCount;
        break;
      case kAvlLastKey:
        LastKey();
        break;
      case kAvlLengths:
        req_.ValueWord = h_.KeyLength;
        req_.LengthWord = h_.DataLength;
        break;
      default:
        req_.State = kAvlUnknownOp;
        break;
    }
    if (file_.IsPending()) WriteUpdate();
  }

 private:
  // Hands a record's value, reference, key and data to the caller.
  void Return(const Node& n) {
    req_.ValueWord = n.Value;
    req_.RecordWord = n.Reference;
    buf_.KeyBuffer.assign(n.keyData, 0, keyLength_);
    if (dupFile_) buf_.DataBuffer.assign(n.keyData, keyLength_, dataLength_);
  }

  static KeyFileBytes FileFor(OpenKeyFile& file, Reading reading) {
    switch (reading) {
      case Reading::kUpdate:
        return KeyFileBytes::Pending(file);
      case Reading::kWholeFile: {
        bool read = false;
        KeyFileBytes whole = KeyFileBytes::Whole(file, &read);
        if (!read) throw AvlFault{kAvlDamaged};
        return whole;
      }
      case Reading::kRecords:
        break;
    }
    return KeyFileBytes::Direct(file);
  }

  // Keeps record `rec` in the caller's slot of the header when the caller
  // has one.
  void WriteSlot(int32_t rec) {
    if (impl_.userSlot <= 0 || rec == 0) return;
    BinaryWriter w;
    w.I16(static_cast<int16_t>(rec));
    if (!file_.Write(UserSlotAt(impl_.userSlot), w.bytes())) {
      throw AvlFault{IoErrorState()};
    }
  }

  // Returns record `rec` and makes it the current record, kept also in the
  // caller's slot.
  void Report(int32_t rec) {
    Return(op_.Get(rec));
    e_.current = rec;
    WriteSlot(rec);
  }

  void Find() {
    if (h_.KeyCount == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    Descent d = Descend(op_, searchKey_, keyLength_ + dataLength_, keyLength_);
    if (d.lastDirection != 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    Report(d.stop);
  }

  void FindAtOrAfterKey() {
    int32_t rec = FindAtOrAfter(op_, searchKey_, req_.Op);
    if (rec == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    Report(rec);
  }

  void FindThenStep() {
    int32_t rec = FindAtOrAfter(op_, searchKey_, req_.Op);
    if (rec == 0) {
      req_.State = kAvlNoCurrent;
      return;
    }
    int32_t next = Neighbour(op_, rec, req_.Op == kAvlFindThenNext ? kRight : kLeft);
    if (next == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    Report(next);
  }

  void Step(int direction) {
    if (e_.current == 0) {
      req_.State = kAvlNoCurrent;
      return;
    }
    int32_t rec = Neighbour(op_, e_.current, direction);
    if (rec == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    Report(rec);
  }

  void FirstOrLast() {
    if (h_.KeyCount == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    Report(Extreme(op_, req_.Op == kAvlFirst ? kLeft : kRight));
  }

  // Deletes the key, then returns the record that now follows it (without
  // making it current).
  void DeleteKey() {
    int32_t deleted = 0;
    Delete(op_, searchKey_, req_, deleted);
    if (deleted == 0) return;
    // The current record must not name a freed record.
    if (e_.current == deleted) e_.current = 0;
    if (op_.header().KeyCount == 0) return;
    Operation after(file_, op_.header());
    int32_t rec = FindAtOrAfter(after, searchKey_, kAvlDelete);
    if (rec != 0) Return(after.Get(rec));
  }

  void SetValue() {
    if (e_.current == 0) {
      req_.State = kAvlNoCurrent;
      return;
    }
    op_.Get(e_.current).Value = static_cast<int16_t>(req_.ValueWord);
    op_.Flush(false, 0, 0);
  }

  void SetAllValues() {
    BinaryWriter w;
    w.I16(static_cast<int16_t>(req_.ValueWord));
    for (int32_t rec = h_.FirstNode(); rec <= h_.HighestRecord; ++rec) {
      char value[2];
      int64_t at = op_.Offset(rec) + kNodeValueAt;
      if (!file_.Read(at, value, 2)) throw AvlFault{kAvlDamaged};
      if (std::memcmp(value, w.bytes().data(), 2) != 0 && !file_.Write(at, w.bytes())) {
        throw AvlFault{IoErrorState()};
      }
    }
  }

  // Returns the record kept in the caller's slot of the header, when it is
  // still a record of the tree.
  void LastKey() {
    if (h_.KeyCount == 0 || impl_.userSlot <= 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    char raw[2];
    if (!file_.Read(UserSlotAt(impl_.userSlot), raw, 2)) {
      throw AvlFault{kAvlDamaged};
    }
    int16_t slot = BinaryReader(std::string_view(raw, 2)).I16();
    if (slot == 0) {
      req_.State = kAvlNoRecord;
      return;
    }
    char text[160];
    if (slot < h_.FirstNode() || slot > h_.HighestRecord) {
      std::snprintf(text, sizeof text, "Invalid Record No - last key TRN=%d HRN=%d NoHdBlks=%d \n", slot,
                    h_.HighestRecord, h_.HeaderBlocks);
      ShowAvlMessage(impl_.sink, text, "AVL Error", MB_OK);
      req_.State = kAvlBadLastKey;
      return;
    }
    std::string bytes(static_cast<size_t>(h_.RecordSize()), '\0');
    if (!file_.Read(op_.Offset(slot), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
    Node n = ParseNode(bytes);
    if (n.Side == kLeft || n.Side == kRight || slot == h_.Root) {
      Report(slot);
    } else {
      std::snprintf(text, sizeof text, "Cannot find last key TRN=%d HRN=%d NoHdBlks=%d \n", slot, h_.HighestRecord,
                    h_.HeaderBlocks);
      ShowAvlMessage(impl_.sink, text, "AVL Error", MB_OK);
      req_.State = kAvlNoRecord;
    }
  }

  // The update's writes go into the file together (avl_journal.h). A failed
  // update leaves the old records, or, when even they could not be put back,
  // closes the file: its next open finishes the repair.
  void WriteUpdate() {
    const KeyFileUpdate update = file_.Update();
    if (update.Empty()) return;
    int error = 0;
    const UpdateOutcome outcome = ApplyKeyFileUpdate(e_.file, update, &error);
    if (outcome == UpdateOutcome::kFailedMidway) CloseEntry(e_);
    if (outcome != UpdateOutcome::kDone) throw AvlFault{100 + error};
    if (!e_.file.Refresh()) throw AvlFault{IoErrorState()};
  }

  Impl& impl_;
  Entry& e_;
  AvlKeyRequest& req_;
  AvlKeyBuffers& buf_;
  KeyFileBytes file_;
  const Header h_;
  const bool dupFile_;
  const size_t keyLength_;
  const size_t dataLength_;
  const std::string searchKey_;
  Operation op_;
};

void AvlKeyEngine::Impl::Work(Entry& e, AvlKeyRequest& req, AvlKeyBuffers& buf) {
  // The file as it stands: an update of ours may have grown it.
  errno = 0;
  if (!e.file.Refresh()) throw AvlFault{IoErrorState()};
  Call(*this, e, req, buf, IsUpdate(req.Op) ? Reading::kUpdate : Reading::kRecords).Run();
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
  if (req.FileNumber < 0 || req.FileNumber >= kAvlFileTableSize || !impl_->entries[req.FileNumber].file.IsOpen()) {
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

int32_t AvlKeyEngine::Walk(int32_t fileNumber, AvlKeyRequest& req, AvlKeyBuffers& buf,
                           const std::function<bool()>& take) {
  req.State = kAvlDone;
  impl_->sink = sink_;
  if (fileNumber < 0 || fileNumber >= kAvlFileTableSize || !impl_->entries[fileNumber].file.IsOpen()) {
    return req.State = kAvlNotOpen;
  }
  Impl::Entry& e = impl_->entries[fileNumber];
  req.FileNumber = fileNumber;
  req.Op = kAvlFirst;
  try {
    errno = 0;
    if (!e.file.Refresh()) throw AvlFault{IoErrorState()};
    Impl::Call(*impl_, e, req, buf, Impl::Reading::kWholeFile).Walk(take);
  } catch (const AvlFault& fault) {
    // As a failed next: what the steps before it reported stands.
    req.State = fault.state;
  }
  return req.State;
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
