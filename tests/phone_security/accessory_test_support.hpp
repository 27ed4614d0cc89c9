// The accessory commands over a real store database, with a sysfs tree of
// our own making, and fake bluetoothctl and iPhone tools that answer from
// files of the test. The search path holds only the fake tools, so the real
// ones installed on the machine are never started.
#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/commands_test_support.hpp"
#include "phone/security/phone_security_commands.hpp"
#include "phone_tools/fake_tools.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A sysfs tree: bus/usb/devices/<port>/{idVendor,idProduct,product,serial}
// and class/hidraw/<name>/device/uevent. The readers are pointed at it
// through the environment for the life of the object.
class FakeSysfs {
 public:
  FakeSysfs() { ::setenv("BRANTEL_SYSFS_ROOT", dir_.path().c_str(), 1); }
  ~FakeSysfs() { ::unsetenv("BRANTEL_SYSFS_ROOT"); }
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  // Empty texts leave the attribute out.
  void add_usb(const std::string& port, const std::string& vendor, const std::string& product,
               const std::string& name = "", const std::string& serial = "") {
    const auto folder = dir_.path() / "bus/usb/devices" / port;
    std::filesystem::create_directories(folder);
    if (!vendor.empty()) write_file(folder / "idVendor", vendor + "\n");
    if (!product.empty()) write_file(folder / "idProduct", product + "\n");
    if (!name.empty()) write_file(folder / "product", name + "\n");
    if (!serial.empty()) write_file(folder / "serial", serial + "\n");
  }
  void add_hidraw(const std::string& node, const std::string& hid_id, const std::string& name, const std::string& uniq) {
    write_file(dir_.path() / "class/hidraw" / node / "device/uevent",
               "DRIVER=hid-generic\nHID_ID=" + hid_id + "\nHID_NAME=" + name + "\nHID_PHYS=usb-0000:00:14.0-1/input0\n" +
                   "HID_UNIQ=" + uniq + "\nMODALIAS=hid:b0003g0001v000005ACp00002002\n");
  }

 private:
  TempDir dir_;
};

class AccessoryChecksTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    ::setenv("PATH", (tools_.root() / "bin").c_str(), 1);
    commands::CommandTable table;
    phone::register_accessory_commands(table);
    start(std::move(table), 4);
  }

  std::filesystem::path answers() const { return tools_.root() / "answers"; }

  // bluetoothctl answering "list", "devices" and "info <address>" from the
  // files list.txt, devices.txt and info_<address>.txt; a file
  // sleep_<command> makes that command note its pid in "pid" and sleep.
  void fake_bluetoothctl() {
    tools_.add("bluetoothctl", tools_.log_args() + "\nDIR='" + answers().string() + R"('
if [ -f "$DIR/sleep_$1" ]; then echo $$ > "$DIR/pid"; exec /bin/sleep 30; fi
if [ -f "$DIR/fail_$1" ]; then echo "org.bluez.Error.NotReady" >&2; exit 1; fi
case "$1" in info) f="$DIR/info_$2.txt";; *) f="$DIR/$1.txt";; esac
if [ -f "$f" ]; then /bin/cat "$f"; fi)");
  }
  void bluetooth_answer(const std::string& file, const std::string& text) { write_file(answers() / file, text); }

  // The iPhone tools: idevice_id lists udids.txt, ideviceinfo answers, and
  // idevicediagnostics answers "ioregentry <entry>" from usb_<entry>.txt or,
  // with "-n", net_<entry>.txt (no file: an empty answer).
  void fake_iphone_tools(const std::string& udids) {
    write_file(answers() / "udids.txt", udids);
    tools_.add("idevice_id", tools_.log_args() + "\n/bin/cat '" + (answers() / "udids.txt").string() + "'");
    tools_.add("ideviceinfo", tools_.log_args() + "\necho usage");
    tools_.add("idevicediagnostics", tools_.log_args() + "\nDIR='" + answers().string() + R"('
kind=usb; for a in "$@"; do [ "$a" = "-n" ] && kind=net; last="$a"; done
f="$DIR/${kind}_$last.txt"
if [ -f "$f" ]; then /bin/cat "$f"; else exit 1; fi)");
  }
  void registry_answer(const std::string& kind, const std::string& entry, const std::string& lines) {
    write_file(answers() / (kind + "_" + entry + ".txt"), lines);
  }
  // The entries idevicediagnostics was asked for, "-n" marked as "net:".
  std::vector<std::string> registry_reads() const {
    std::vector<std::string> reads;
    for (const auto& call : tools_.calls("idevicediagnostics")) {
      bool network = false;
      for (const auto& arg : call) network = network || arg == "-n";
      reads.push_back((network ? "net:" : "usb:") + call.back());
    }
    return reads;
  }

  FakeTools tools_;
  FakeSysfs sysfs_;
};

}  // namespace pos::test
