#pragma once
// One download from the job queue as a shop's Burny machine takes it: the
// DNC server program started on this process's installation, a simulated
// Burny control on its COM1 asking for a program number, and the server's
// clock stepped while the control waits for the bytes.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/forms/runtime/local_date_time.h"

namespace korv::e2e {

// What the control received for `programId`: it reads until it has
// `expectedSize` bytes, and then while more keep coming, and closes with
// DC4. `mapCom1` names the control's device as COM1 in the installation's
// drive map; the server's clock starts at `serverStart`.
std::string DownloadWithBurnyControl(const std::string& programId, std::size_t expectedSize,
                                     const std::function<void(const std::string& device)>& mapCom1,
                                     const LocalDateTime& serverStart);

}  // namespace korv::e2e
