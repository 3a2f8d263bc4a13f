#include "support/test_door.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/session_state.h"
#include "terminal/output.h"

namespace qubix::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qubix-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::has(const std::string& name) const { return std::filesystem::exists(file(name)); }

TestDoor::TestDoor() {}

std::string& TestDoor::sent() {
  flushOutput(run);
  return link.sent;
}

std::string TestDoor::takeSent() {
  flushOutput(run);
  return link.takeSent();
}

void connectCaller(Run& run, FakeLink& link) {
  run.session.port = 1;
  run.session.linkInUse = true;
  run.session.serial.port = 1;
  link.openLink(run.session.serial);
}

void TestDoor::connectCaller() { test::connectCaller(run, link); }

std::string visible(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char ch : bytes) {
    if (ch == 27) {
      out += "\\e";
    } else if (ch < 32 || ch >= 127) {
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

}  // namespace qubix::test
