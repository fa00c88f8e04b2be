/*
 * Keeps the numbered elements of the two control arrays in maps and passes their events on to the
 * array's own handlers with the index added. Load wires an element's callbacks to the array;
 * Unload undoes that in a fixed order: out of the map, callbacks cleared, closed, then handed to
 * the event loop for destruction. Connect adds a one-shot timer to an element, which gives up an
 * attempt still pending when it fires.
 */
#include "platform/forms/comm_arrays.h"

#include "platform/forms/runtime/runtime_errors.h"

namespace korv {

namespace {

// Destroys `doomed` once the event that unloaded it has returned: the
// control may be on the stack below the handler.
template <class T>
void DestroyLater(EventLoop& loop, std::unique_ptr<T> doomed) {
  // A std::function must be copyable, which a unique_ptr capture is not, so a shared_ptr takes
  // ownership. The empty timer callback holds it, and the object dies when the loop lets that
  // callback go.
  std::shared_ptr<T> holder(doomed.release());
  loop.AddTimer(0, false, [holder] {});
}

}  // namespace

CommArray::CommArray(EventLoop& loop, std::string name) : loop_(loop), name_(std::move(name)) {}
CommArray::CommArray(EventLoop& loop, std::string name, ElementFactory factory)
    : loop_(loop), name_(std::move(name)), factory_(std::move(factory)) {}
CommArray::~CommArray() = default;

int CommArray::Load(int index) {
  if (index < 0) return kErrInvalidArrayIndex;
  if (Exists(index)) return kErrControlArrayElementExists;
  std::unique_ptr<CommControl> control = factory_ ? factory_(loop_) : std::make_unique<CommControl>(loop_);
  // OnComm is looked up when the event comes, so it may be set or changed after Load.
  control->SetOnComm([this, index] {
    if (OnComm) OnComm(index);
  });
  elements_[index] = std::move(control);
  return 0;
}

int CommArray::Unload(int index) {
  auto it = elements_.find(index);
  if (it == elements_.end()) return kErrControlArrayElementMissing;
  std::unique_ptr<CommControl> control = std::move(it->second);
  // With the entry gone, the index can be loaded again at once, even from the handler that called
  // Unload.
  elements_.erase(it);
  // Cleared before the port closes, so closing it raises no OnComm for an unloaded index.
  control->SetOnComm(nullptr);
  if (control->PortOpen()) control->SetPortOpen(false);
  DestroyLater(loop_, std::move(control));
  return 0;
}

std::vector<int> CommArray::Indexes() const {
  std::vector<int> indexes;
  for (const auto& [index, control] : elements_) indexes.push_back(index);
  return indexes;
}

SocketArray::SocketArray(EventLoop& loop, std::string name) : loop_(loop), name_(std::move(name)) {}

SocketArray::~SocketArray() {
  // The timer callbacks capture the array and must not fire after it is gone.
  for (auto& [index, element] : elements_) StopConnectTimer(*element);
}

int SocketArray::Load(int index) {
  if (index < 0) return kErrInvalidArrayIndex;
  if (Exists(index)) return kErrControlArrayElementExists;
  auto element = std::make_unique<Element>(loop_);
  SocketControl& c = element->control;
  // The element keeps its heap address while its unique_ptr moves into the map and out again, so
  // callbacks can hold this pointer.
  Element* raw = element.get();
  c.SetOnConnectionRequest([this, index](long id) {
    if (OnConnectionRequest) OnConnectionRequest(index, id);
  });
  c.SetOnConnect([this, index, raw] {
    // Stopped before the handler runs, because a handler that calls Connect again arms a new timer
    // that has to stay.
    StopConnectTimer(*raw);
    if (OnConnect) OnConnect(index);
  });
  c.SetOnDataArrival([this, index](long bytes) {
    if (OnDataArrival) OnDataArrival(index, bytes);
  });
  c.SetOnClose([this, index] {
    if (OnClose) OnClose(index);
  });
  c.SetOnError([this, index, raw](int number, const std::string& description) {
    StopConnectTimer(*raw);
    if (OnError) OnError(index, number, description);
  });
  c.SetOnSendComplete([this, index] {
    if (OnSendComplete) OnSendComplete(index);
  });
  elements_[index] = std::move(element);
  return 0;
}

int SocketArray::Unload(int index) {
  auto it = elements_.find(index);
  if (it == elements_.end()) return kErrControlArrayElementMissing;
  std::unique_ptr<Element> element = std::move(it->second);
  elements_.erase(it);
  StopConnectTimer(*element);
  SocketControl& c = element->control;
  c.SetOnConnectionRequest(nullptr);
  c.SetOnConnect(nullptr);
  c.SetOnDataArrival(nullptr);
  c.SetOnClose(nullptr);
  c.SetOnError(nullptr);
  c.SetOnSendComplete(nullptr);
  c.Close();
  DestroyLater(loop_, std::move(element));
  return 0;
}

std::vector<int> SocketArray::Indexes() const {
  std::vector<int> indexes;
  for (const auto& [index, element] : elements_) indexes.push_back(index);
  return indexes;
}

// The map is sorted by index, so with 0, 2 and 7 loaded this gives 7, whatever the gaps.
int SocketArray::UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }

void SocketArray::StopConnectTimer(Element& element) {
  if (element.connectTimer) loop_.RemoveTimer(element.connectTimer);
  element.connectTimer = 0;
}

SocketError SocketArray::Connect(int index, const std::string& host, int port) {
  auto it = elements_.find(index);
  if (it == elements_.end()) return {kErrControlArrayElementMissing, ErrorText(kErrControlArrayElementMissing)};
  Element& element = *it->second;
  // A timer left from an earlier attempt would cut the new one short.
  StopConnectTimer(element);
  SocketError result = element.control.Connect(host, port);
  if (!result.ok()) return result;
  if (element.control.State() == kSckConnected) return result;
  element.connectTimer = loop_.AddTimer(ConnectTimeoutMs, false, [this, index] {
    auto found = elements_.find(index);
    if (found == elements_.end()) return;
    Element& e = *found->second;
    // The one-shot has fired, so its id is forgotten before the handler can start another attempt.
    e.connectTimer = 0;
    int state = e.control.State();
    if (state != kSckConnecting && state != kSckResolvingHost && state != kSckHostResolved) return;
    // Closed first, so the OnError handler finds the element ready for another Connect.
    e.control.Close();
    if (OnError) OnError(index, kSckTimedOut, ErrorText(kSckTimedOut));
  });
  return result;
}

}  // namespace korv
