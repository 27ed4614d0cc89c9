// The commands that list and read phones attached over USB, over a given
// reader (the build's own, or a fake in tests).
#pragma once

#include <memory>

#include "commands/command_table.hpp"
#include "phone/device_reader.hpp"

namespace pos::phone {

void register_device_reader_commands(commands::CommandTable& table, std::shared_ptr<DeviceReader> reader);

}  // namespace pos::phone
