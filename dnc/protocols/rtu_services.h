#pragma once
// The RTU/BTR requests behind the packet link: workspace listings, file
// downloads and uploads, boot programs, job queue downloads and batch
// loads. Each step takes the decoded data of the control's packet and
// leaves the port in a phase of the link.
#include <cstdint>
#include <string>

#include "dnc/core/dnc_state.h"

namespace korv {

class DncServer;

namespace rtu {

inline constexpr int16_t kAwaitPacket = kPhaseRtuLineSent;

// The code of the host's current message or transfer, against which the
// control's acknowledgements are judged (kept in ProtocolStep).
inline int16_t& LinkCode(PortRecord& p) { return p.ProtocolStep; }

// Sends the packet of `code` with `data`, then phase `next`.
void Reply(PortRecord& p, int code, const std::string& data = "", int16_t next = kAwaitPacket);

void SendWorkspaceDirectory(DncServer& server, int16_t port, const std::string& name);
void SendWorkspaceList(DncServer& server, int16_t port);
void SendWorkspaceFile(DncServer& server, int16_t port, const std::string& data);
void ReceiveWorkspaceFile(DncServer& server, int16_t port, const std::string& data);
void WriteRtuUploadData(DncServer& server, int16_t port, const std::string& data);
void EndRtuUpload(DncServer& server, int16_t port);
void StartRtuQueueDownload(DncServer& server, int16_t port, const std::string& name);
void SendBootProgram(DncServer& server, int16_t port, const std::string& name);
void StartRtuBatchRequest(DncServer& server, int16_t port, const std::string& data);
void PollRtuBatch(DncServer& server, int16_t port);

// The status text while a batch load runs: "Processing......" cut so that
// " m:ss" of the time left fits in 16 characters.
std::string BatchStatusText(double secondsLeft);

}  // namespace rtu
}  // namespace korv
