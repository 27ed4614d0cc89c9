// The fixed list of every command the user interface can call: its name, the
// area whose code answers it, and how the dispatcher starts it. The list is
// constant data compiled into the program; looking a name up compares bytes
// only and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pos::commands {

// How the dispatcher starts a command.
enum class DispatchKind : std::uint8_t {
  WithCall,     // a task that reads its arguments from the call
  WithoutCall,  // a task that takes nothing from the call (arguments are dropped unread)
  InHandler,    // answered by the dispatcher itself, on the delivering thread
};

// The area of the program that owns a command (reads its arguments, guards it,
// runs it and builds its answer).
enum class CommandArea : std::uint8_t {
  Shell,
  Accounts,
  Catalog,
  Checkout,
  SalesHistory,
  Customers,
  Register,
  Stock,
  Purchasing,
  RestaurantFloor,
  RestaurantOrders,
  Pharmacy,
  PhoneRegister,
  PhoneDeals,
  PhoneShop,
  PhoneUsb,
  AccessoryChecks,
  CompatibilityCatalogues,
  Electronics,
  Education,
  RentalsBookstoreServiceOrders,
  CommercialDocuments,
  TimeClock,
  Performance,
  NotificationChannels,
  NotificationDispatch,
  Assistant,
  Copilot,
  McpBridge,
  Terminal,
  LocalServers,
  BackupDiagnostics,
  HistoryApprovals,
  Integrations,
  Cctv,
  Desktop,
};

struct CommandEntry {
  std::string_view name;
  CommandArea area;
  DispatchKind kind = DispatchKind::WithCall;
};

inline constexpr std::size_t kCommandCount = 836;
inline constexpr std::size_t kShortestCommandName = 8;
inline constexpr std::size_t kLongestCommandName = 42;

// Every command, grouped by area; a command's position here is its stable index.
std::span<const CommandEntry> command_list();

// The position of `name` in command_list(), by exact byte equality (no case
// folding, trimming or prefix matching); none for any other text.
std::optional<std::size_t> find_command_index(std::string_view name);

// The entry of `name`, or nullptr.
const CommandEntry* find_command(std::string_view name);

}  // namespace pos::commands
