// Prescriptions, refills outside a sale, prescriptions captured at the till
// and stored prescription scans.
#include "pharmacy/pharmacy_commands.hpp"
#include "pharmacy/prescription_refill.hpp"
#include "pharmacy/prescription_store.hpp"
#include "pharmacy/rx_scan.hpp"

namespace pos::pharmacy {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManage = "pharmacy.prescriptions.manage";
constexpr std::string_view kView = "pharmacy.prescriptions.view";
constexpr std::string_view kDispense = "pharmacy.rx.dispense";
constexpr std::string_view kCheckout = "checkout";

Result<CommandAnswer> upsert_prescription(CommandContext& ctx) {
  const auto rx = TRY(ctx.arg<Prescription>("prescription"));
  TRY(ctx.require_permission(kManage));
  return CommandAnswer(json::Value(TRY(db_upsert_prescription(ctx.db(), rx, ctx.now()))));
}

Result<CommandAnswer> get_prescription(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_get_prescription(ctx.db(), id)));
}

Result<CommandAnswer> list_prescriptions(CommandContext& ctx) {
  const auto patient_id = TRY(ctx.arg<std::optional<std::int64_t>>("patientId"));
  const auto status = TRY(ctx.arg<std::optional<std::string>>("status"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  const auto offset = TRY(ctx.arg<std::optional<std::int64_t>>("offset"));
  TRY(ctx.require_permission(kView));
  return CommandAnswer::record(TRY(db_list_prescriptions(ctx.db(), patient_id, status, limit, offset)));
}

// The sale and batch are read (and so type-checked) but the refill is kept
// only in the prescription's counters.
Result<CommandAnswer> record_refill(CommandContext& ctx) {
  const auto prescription_id = TRY(ctx.arg<std::int64_t>("prescriptionId"));
  TRY(ctx.arg<std::int64_t>("saleId"));
  TRY(ctx.arg<std::optional<std::int64_t>>("batchId"));
  TRY(ctx.require_permission(kDispense));
  const auto now = ctx.now();
  TRY(db_record_refill(ctx.db(), prescription_id, now, local_day(now)));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> capture_checkout_prescription(CommandContext& ctx) {
  const auto rx = TRY(ctx.arg<Prescription>("prescription"));
  TRY(ctx.require_permission(kCheckout));
  return CommandAnswer::record(TRY(db_capture_checkout_prescription(ctx.db(), rx, ctx.now())));
}

// Scans hold health data: the caller must be signed in and may manage
// prescriptions or sell. The copy runs on the blocking pool.
Result<CommandAnswer> save_rx_scan_command(CommandContext& ctx) {
  auto reference = TRY(ctx.arg<std::string>("reference"));
  auto source_path = TRY(ctx.arg<std::string>("sourcePath"));
  TRY(ctx.require_any_permission({kManage, kCheckout}));
  return ctx.answer_from_pool(
      [data_dir = ctx.services().data_dir, reference = std::move(reference), source_path = std::move(source_path),
       now = ctx.now()]() -> Result<CommandAnswer> {
        return CommandAnswer(json::Value(TRY(save_rx_scan(data_dir, reference, source_path, now))));
      },
      "Failed to copy Rx scan: ");
}

}  // namespace

void register_prescription_commands(commands::CommandTable& table) {
  table.add("upsert_prescription", upsert_prescription);
  table.add("get_prescription", get_prescription);
  table.add("list_prescriptions", list_prescriptions);
  table.add("record_refill", record_refill);
  table.add("capture_checkout_prescription", capture_checkout_prescription);
  table.add("save_rx_scan", save_rx_scan_command);
}

}  // namespace pos::pharmacy
