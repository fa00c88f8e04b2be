/*
 * Reads the shared drive for the machine threads and the checks, and works out which bytes of a
 * tape a control should get. SiteView turns drive paths into files under one mutex, since the
 * platform's path and profile functions take one thread at a time. The two free functions touch no
 * files and need no lock.
 */
#include "e2e/soak/site_view.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/fs/win_path.h"
#include "platform/profile/profile.h"

namespace korv::soak {

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool IsComment(std::string_view line) {
  return !line.empty() && line[0] == '*' && !(line.size() > 1 && (line[1] == '!' || line[1] == '"'));
}

}  // namespace

QueuedJob ParseJobValue(std::string key, std::string value) {
  QueuedJob job;
  job.key = std::move(key);
  job.value = std::move(value);
  // Starts with one empty field, so fields[0] is there even for an empty value.
  std::vector<std::string> fields(1);
  for (char c : job.value) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  job.tapePath = Trimmed(fields[0]);
  if (fields.size() > 1) {
    const std::string count = Trimmed(fields[1]);
    // A missing or empty count stays -1, which tells it from a true 0.
    job.transmissions = count.empty() ? -1 : std::atoi(count.c_str());
  }
  if (fields.size() > 2) job.stamp = Trimmed(fields[2]);
  return job;
}

std::string WhatABurnyIsSent(std::string_view tape) {
  std::string sent;
  bool sending = false;
  std::size_t at = 0;
  while (at < tape.size()) {
    std::size_t end = tape.find('\n', at);
    std::string_view line = tape.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? tape.size() : end + 1;
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
    // Of the lines "* note", "-X", "G01", "-Y" the first two are dropped and "G01" and "-Y" are
    // sent, since "-" is skipped only before the first line sent.
    if (IsComment(line) || (!sending && !line.empty() && line[0] == '-')) continue;
    if (line.size() >= 2 && line[0] == '*' && line[1] == '"') line.remove_prefix(2);
    // An empty line counts as sent too, so "-" lines after it go out.
    sending = true;
    sent.append(line);
    sent += "\r\n";
  }
  return sent;
}

std::optional<std::filesystem::path> SiteView::Resolve(std::string_view winPath) { return ResolveWinPath(winPath); }

std::vector<QueuedJob> SiteView::Queue(const std::string& queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<QueuedJob> jobs;
  const std::optional<std::filesystem::path> file = Resolve("n:\\nest\\system\\jobqueue.dat");
  if (!file) return jobs;
  for (auto& [key, value] : GetPrivateProfileSection(queue, *file)) jobs.push_back(ParseJobValue(key, value));
  return jobs;
}

std::optional<std::string> SiteView::TapeBytes(const std::string& tapePath) {
  std::optional<std::filesystem::path> file;
  {
    // Only the path lookup is locked; the tape is read outside, so that one machine's long read
    // does not hold up the others.
    std::lock_guard<std::mutex> lock(mutex_);
    file = Resolve(tapePath);
  }
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::filesystem::path SiteView::UploadFile(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The path is empty when the drive map does not lead to a file; LogFile and JobQueueFile do the
  // same.
  return Resolve("n:\\nest\\user\\prod\\upload\\tape\\" + name + ".udl").value_or(std::filesystem::path());
}

std::filesystem::path SiteView::LogFile() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Resolve("n:\\nest\\YARLOW.LOG").value_or(std::filesystem::path());
}

std::filesystem::path SiteView::JobQueueFile() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Resolve("n:\\nest\\system\\jobqueue.dat").value_or(std::filesystem::path());
}

}  // namespace korv::soak
