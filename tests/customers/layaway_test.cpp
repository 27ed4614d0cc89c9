// Layaways through the command handler: reservations, payments, completion
// and cancellation, with stock, reservations and payment rows read back.
#include <gtest/gtest.h>

#include <future>

#include "layaway_test_support.hpp"

namespace pos::customers {
namespace {

using test::LayawayTest;

class Layaways : public LayawayTest {};

constexpr const char* kTwoLines =
    R"([{"barcode":"A","quantity":2,"_product_id":null,"label":"Sofa","unit_price":2000},{"barcode":"B","quantity":1}])";

TEST_F(Layaways, ReservePayAndCompleteKeepStockAndMoneyInStep) {
  add_product("A", 5);
  add_product("B", 3);
  const auto user = sign_in("Nadia", "admin");

  const auto opened = layaway("layaway_create", create_body(kTwoLines, 5000, 1000, R"(,"created_by":999)"));
  EXPECT_EQ(opened.ticket_number, 1);
  EXPECT_EQ(opened.status, "open");
  EXPECT_EQ(opened.items_json, kTwoLines);  // stored exactly as received
  EXPECT_EQ(opened.deposit_cents, 1000);
  EXPECT_EQ(opened.paid_cents, 1000);
  EXPECT_EQ(opened.balance_cents, 4000);
  EXPECT_EQ(opened.created_by, user.id);  // the signed-in user, not the page's id
  EXPECT_EQ(opened.customer_phone, "0550");
  EXPECT_EQ(opened.customer_id_number, std::nullopt);
  EXPECT_TRUE(opened.created_at.has_value());
  EXPECT_EQ(reserved("A"), 2);
  EXPECT_EQ(reserved("B"), 1);
  const auto id = std::to_string(*opened.id);

  auto paid = layaway("layaway_pay", R"({"id":)" + id + R"(,"amountCents":1500,"method":"card","cashierId":777})");
  EXPECT_EQ(paid.paid_cents, 2500);
  EXPECT_EQ(paid.balance_cents, 2500);
  paid = layaway("layaway_pay", R"({"id":)" + id + R"(,"amountCents":500,"reference":"R-1"})");
  paid = layaway("layaway_pay", R"({"id":)" + id + R"(,"amountCents":500,"method":""})");
  EXPECT_EQ(paid.balance_cents, 1500);

  // More than is owed is refused and changes nothing.
  EXPECT_EQ(call_text("layaway_pay", R"({"id":)" + id + R"(,"amountCents":1501})"),
            "ERR: Invalid parameter name: payment amount 1501 exceeds the balance of 1500");
  for (const auto* amount : {"0", "-5"}) {
    EXPECT_EQ(call_text("layaway_pay", R"({"id":)" + id + R"(,"amountCents":)" + amount + "}"),
              "ERR: Invalid parameter name: payment amount must be > 0");
  }
  paid = layaway("layaway_pay", R"({"id":)" + id + R"(,"amountCents":1500})");
  EXPECT_EQ(paid.paid_cents, 5000);
  EXPECT_EQ(paid.balance_cents, 0);
  EXPECT_EQ(paid.status, "open");  // a zero balance does not complete it
  EXPECT_EQ(call_text("layaway_pay", R"({"id":)" + id + R"(,"amountCents":1})"),
            "ERR: Invalid parameter name: payment amount 1 exceeds the balance of 0");

  const auto payments = list<LayawayPayment>("layaway_payments", R"({"id":)" + id + "}");
  ASSERT_EQ(payments.size(), 5u);
  struct Expected {
    std::int64_t amount;
    std::string method;
    std::optional<std::string> reference;
  };
  const Expected expected[] = {{1000, "cash", "deposit"}, {1500, "card", std::nullopt}, {500, "cash", "R-1"},
                               {500, "", std::nullopt},      {1500, "cash", std::nullopt}};
  for (std::size_t i = 0; i < payments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(payments[i].layaway_id, *opened.id);
    EXPECT_EQ(payments[i].amount_cents, expected[i].amount);
    EXPECT_EQ(payments[i].method, expected[i].method);
    EXPECT_EQ(payments[i].reference, expected[i].reference);
    EXPECT_EQ(payments[i].cashier_id, user.id);
  }

  // Another layaway holds one more A, so a second release would show.
  layaway("layaway_create", create_body(R"([{"barcode":"A","quantity":1}])", 900));
  EXPECT_EQ(reserved("A"), 3);

  const auto done = layaway("layaway_complete", R"({"id":)" + id + R"(,"finalizedSaleId":42})");
  EXPECT_EQ(done.status, "completed");
  EXPECT_EQ(done.finalized_sale_id, 42);
  EXPECT_TRUE(done.completed_at.has_value());
  EXPECT_EQ(done.cancelled_at, std::nullopt);
  EXPECT_EQ(reserved("A"), 1);
  EXPECT_EQ(reserved("B"), 0);
  EXPECT_EQ(stock("A"), 5);  // the goods leave through an ordinary sale
  EXPECT_EQ(stock("B"), 3);

  EXPECT_EQ(call_text("layaway_complete", R"({"id":)" + id + "}"),
            "ERR: Invalid parameter name: layaway #" + id + " not found or not open");
  EXPECT_EQ(call_text("layaway_cancel", R"({"id":)" + id + "}"),
            "ERR: Invalid parameter name: layaway #" + id + " not found or not open");
  EXPECT_EQ(reserved("A"), 1);
  EXPECT_EQ(call_text("layaway_pay", R"({"id":)" + id + R"(,"amountCents":100})"),
            "ERR: Invalid parameter name: layaway #" + id + " is not open (status: completed)");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_payments WHERE layaway_id = " + id), 5);

  // Unknown ids.
  EXPECT_EQ(call_text("layaway_pay", R"({"id":999,"amountCents":100})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("layaway_get", R"({"id":999})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("layaway_complete", R"({"id":999})"),
            "ERR: Invalid parameter name: layaway #999 not found or not open");
  EXPECT_EQ(call_text("layaway_payments", R"({"id":999})"), "[]");
}

TEST_F(Layaways, CompletionWithoutSaleKeepsTheStoredSaleAndAnOpenBalanceDoesNotStopIt) {
  add_product("A", 5);
  sign_in("Nadia", "admin");
  const auto opened = layaway("layaway_create", create_body(R"([{"barcode":"A","quantity":2}])", 3000));
  const auto id = std::to_string(*opened.id);
  exec("UPDATE layaway_orders SET finalized_sale_id = 7 WHERE id = " + id);
  const auto done = layaway("layaway_complete", R"({"id":)" + id + R"(,"finalizedSaleId":null})");
  EXPECT_EQ(done.status, "completed");
  EXPECT_EQ(done.finalized_sale_id, 7);
  EXPECT_EQ(done.balance_cents, 3000);
  EXPECT_EQ(reserved("A"), 0);
}

TEST_F(Layaways, CancellationReleasesRecordsTheFeeAndAppendsTheReason) {
  add_product("A", 10);
  sign_in("Nadia", "admin");
  struct Case {
    std::optional<std::string> notes;  // as created
    std::string cancel_args;
    std::int64_t fee;
    std::optional<std::string> notes_after;
  };
  const Case cases[] = {
      {"blue one", R"(,"cancellationFeeCents":-500,"reason":"changed mind")", 0, "blue one [cancelled: changed mind]"},
      {std::nullopt, R"(,"cancellationFeeCents":300)", 300, ""},
      {std::nullopt, R"(,"reason":"")", 0, " [cancelled: ]"},
      {"kept", R"(,"reason":null)", 0, "kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancel_args);
    const std::string notes = c.notes ? R"(,"notes":)" + quoted_json(*c.notes) : "";
    const auto opened = layaway("layaway_create", create_body(R"([{"barcode":"A","quantity":3}])", 1000, 0, notes));
    EXPECT_EQ(reserved("A"), 3);
    const auto id = std::to_string(*opened.id);
    const auto cancelled = layaway("layaway_cancel", R"({"id":)" + id + c.cancel_args + "}");
    EXPECT_EQ(cancelled.status, "cancelled");
    EXPECT_EQ(cancelled.cancellation_fee_cents, c.fee);
    EXPECT_EQ(cancelled.notes, c.notes_after);
    EXPECT_TRUE(cancelled.cancelled_at.has_value());
    EXPECT_EQ(cancelled.completed_at, std::nullopt);
    EXPECT_EQ(reserved("A"), 0);
    EXPECT_EQ(stock("A"), 10);
  }

  // A release never takes the counter below 0, even when it was lowered meanwhile.
  const auto opened = layaway("layaway_create", create_body(R"([{"barcode":"A","quantity":4}])", 1000));
  exec("UPDATE products SET reserved_qty = 1 WHERE barcode = 'A'");
  layaway("layaway_cancel", R"({"id":)" + std::to_string(*opened.id) + "}");
  EXPECT_EQ(reserved("A"), 0);

  // Tickets keep counting past closed layaways.
  EXPECT_EQ(layaway("layaway_create", create_body("", 100)).ticket_number, 6);
}

TEST_F(Layaways, RefusedCreationsLeaveNoLayawayPaymentOrReservation) {
  add_product("A", 5, 3);  // 2 free
  add_product("B", 4);
  sign_in("Nadia", "admin");
  const std::string prefix = "ERR: Invalid parameter name: ";
  struct Case {
    std::string body;
    std::string answer;
  };
  const Case cases[] = {
      {create_body("", 0, 500), prefix + "layaway total must be > 0"},
      {create_body(R"([{"barcode":"B","quantity":2},{"barcode":"A","quantity":3}])", 1000, 500),
       prefix + "Insufficient available stock for 'A': 2 available, 3 requested "
                "(some qty may already be reserved by other layaways)"},
      {create_body(R"([{"barcode":"B","quantity":3},{"barcode":"B","quantity":2}])", 1000),
       prefix + "Insufficient available stock for 'B': 1 available, 2 requested "
                "(some qty may already be reserved by other layaways)"},
      {create_body(R"([{"barcode":"NOPE","quantity":1}])", 1000),
       prefix + "Insufficient available stock for 'NOPE': 0 available, 1 requested "
                "(some qty may already be reserved by other layaways)"},
      {create_body(R"([{"barcode":"B","quantity":0}])", 1000),
       prefix + "layaway item quantity must be > 0 for 'B' (got 0)"},
      {create_body(R"([{"barcode":"B","quantity":-2}])", 1000),
       prefix + "layaway item quantity must be > 0 for 'B' (got -2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(call_text("layaway_create", c.body), c.answer);
  }
  // Item lists that do not read are refused too, with the reader's reason.
  for (const std::string items : {R"([{"barcode":"B","quantity":1.5}])", R"([{"barcode":"B","quantity":"2"}])",
                                  R"([{"barcode":"B"}])", R"({"barcode":"B","quantity":1})", "not json",
                                  R"([{"barcode":"B","quantity":1,"_product_id":"x"}])"}) {
    SCOPED_TRACE(items);
    EXPECT_EQ(call_text("layaway_create", create_body(items, 1000)).rfind(prefix + "items_json is not a list of layaway items: ", 0),
              0u);
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_orders"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_payments"), 0);
  EXPECT_EQ(reserved("A"), 3);
  EXPECT_EQ(reserved("B"), 0);

  // The last free units, one line after the other, and the first ticket.
  const auto taken =
      layaway("layaway_create", create_body(R"([{"barcode":"A","quantity":1},{"barcode":"A","quantity":1}])", 800));
  EXPECT_EQ(taken.ticket_number, 1);
  EXPECT_EQ(reserved("A"), 5);
  EXPECT_EQ(call_text("layaway_create", create_body(R"([{"barcode":"A","quantity":1}])", 800)),
            prefix + "Insufficient available stock for 'A': 0 available, 1 requested "
                     "(some qty may already be reserved by other layaways)");
}

TEST_F(Layaways, DepositIsClampedToTheTotalAndAnEmptyItemListIsStoredAsAnEmptyArray) {
  sign_in("Nadia", "admin");
  struct Case {
    std::int64_t deposit;
    std::int64_t stored;
    std::int64_t payment_rows;
  };
  for (const Case c : {Case{15000, 10000, 1}, Case{-200, 0, 0}, Case{2500, 2500, 1}}) {
    SCOPED_TRACE(c.deposit);
    const auto opened = layaway("layaway_create", create_body("", 10000, c.deposit));
    EXPECT_EQ(opened.items_json, "[]");
    EXPECT_EQ(opened.deposit_cents, c.stored);
    EXPECT_EQ(opened.paid_cents, c.stored);
    EXPECT_EQ(opened.balance_cents, 10000 - c.stored);
    EXPECT_EQ(opened.status, "open");
    const auto payments = list<LayawayPayment>("layaway_payments", R"({"id":)" + std::to_string(*opened.id) + "}");
    ASSERT_EQ(static_cast<std::int64_t>(payments.size()), c.payment_rows);
    if (!payments.empty()) {
      EXPECT_EQ(payments[0].amount_cents, c.stored);
    }
  }
  // Only the keys the record names are read; the defaults fill the rest.
  const auto minimal = layaway("layaway_create", R"({"input":{"customer_name":"Omar","total_cents":100,"customer_email":"x"}})");
  EXPECT_EQ(minimal.customer_phone, "");
  EXPECT_EQ(minimal.items_json, "[]");
  EXPECT_EQ(minimal.deposit_cents, 0);
  EXPECT_EQ(minimal.due_date, std::nullopt);
}

TEST_F(Layaways, ACheckoutCannotSellUnitsHeldForALayaway) {
  const auto product = add_product("A", 3);
  sign_in("Nadia", "admin");
  const auto sale = [&](int quantity) {
    return call_text("create_sale", R"({"deviceId":"till-1","items":[{"sale_id":0,"product_id":)" +
                                        std::to_string(product) +
                                        R"(,"barcode":"A","product_name":"Sofa","quantity":)" +
                                        std::to_string(quantity) + R"(,"unit_price":10.0,"subtotal":)" +
                                        std::to_string(10 * quantity) + ".0}]}");
  };
  const auto opened = layaway("layaway_create", create_body(R"([{"barcode":"A","quantity":2}])", 2000, 2000));
  const auto refused = sale(2);
  EXPECT_EQ(refused.rfind("ERR: Invalid parameter name: Insufficient", 0), 0u) << refused;
  EXPECT_NE(refused.find("2 reserved"), std::string::npos) << refused;
  EXPECT_EQ(stock("A"), 3);
  EXPECT_EQ(sale(1).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(stock("A"), 2);
  EXPECT_EQ(sale(1).rfind("ERR", 0), 0u);  // the two left are the layaway's

  // The layaway's customer collects: the reservation goes, then the sale takes the units.
  const auto collected = sale(2);
  EXPECT_EQ(collected.rfind("ERR", 0), 0u);
  layaway("layaway_complete", R"({"id":)" + std::to_string(*opened.id) + "}");
  EXPECT_EQ(reserved("A"), 0);
  const auto sold = sale(2);
  ASSERT_EQ(sold.rfind("ERR", 0), std::string::npos) << sold;
  EXPECT_EQ(stock("A"), 0);
}

TEST_F(Layaways, ConcurrentCreationsShareTheLastUnitsAndNeverATicket) {
  add_product("A", 3);
  sign_in("Nadia", "admin");
  std::vector<std::future<std::string>> calls;
  for (int i = 0; i < 8; ++i) {
    calls.push_back(std::async(std::launch::async, [this] {
      return call_text("layaway_create", create_body(R"([{"barcode":"A","quantity":1}])", 500, 100));
    }));
  }
  int refused = 0;
  for (auto& c : calls) {
    const auto answer = c.get();
    if (answer.rfind("ERR", 0) == 0) {
      ++refused;
      EXPECT_EQ(answer.rfind("ERR: Invalid parameter name: Insufficient available stock for 'A': 0 available", 0), 0u)
          << answer;
    }
  }
  EXPECT_EQ(refused, 5);
  EXPECT_EQ(reserved("A"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT ticket_number) FROM layaway_orders WHERE ticket_number BETWEEN 1 AND 3"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_payments"), 3);
}

TEST_F(Layaways, ListsNewestFirstWithAnExactStatusMatch) {
  sign_in("Nadia", "admin");
  EXPECT_EQ(call_text("layaway_list"), "[]");
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(*layaway("layaway_create", create_body("", 100 + i)).id);
  exec("UPDATE layaway_orders SET created_at = '2026-01-0' || id || ' 10:00:00'");
  layaway("layaway_cancel", R"({"id":)" + std::to_string(ids[1]) + "}");

  const auto ids_of = [&](const std::string& body) {
    std::vector<std::int64_t> out;
    for (const auto& row : list<LayawayRecord>("layaway_list", body)) out.push_back(*row.id);
    return out;
  };
  EXPECT_EQ(ids_of("{}"), (std::vector<std::int64_t>{ids[2], ids[1], ids[0]}));
  EXPECT_EQ(ids_of(R"({"statusFilter":""})"), (std::vector<std::int64_t>{ids[2], ids[1], ids[0]}));
  EXPECT_EQ(ids_of(R"({"statusFilter":null})"), (std::vector<std::int64_t>{ids[2], ids[1], ids[0]}));
  EXPECT_EQ(ids_of(R"({"statusFilter":"open"})"), (std::vector<std::int64_t>{ids[2], ids[0]}));
  EXPECT_EQ(ids_of(R"({"statusFilter":"cancelled"})"), (std::vector<std::int64_t>{ids[1]}));
  EXPECT_EQ(ids_of(R"({"statusFilter":"OPEN"})"), std::vector<std::int64_t>{});
  EXPECT_EQ(layaway("layaway_get", R"({"id":)" + std::to_string(ids[1]) + "}").status, "cancelled");
}

TEST_F(Layaways, GuardsAndArgumentsComeBeforeAnyWrite) {
  add_product("A", 5);
  const std::string body = create_body(R"([{"barcode":"A","quantity":1}])", 1000, 100);
  EXPECT_EQ(call_text("layaway_create", body), "ERR: Authentication required");
  EXPECT_EQ(call_text("layaway_list"), "ERR: Authentication required");
  EXPECT_EQ(call_text("layaway_get", R"({"id":1})"), "ERR: Authentication required");

  // Arguments are read before the guard: a bad one answers its own refusal.
  const auto missing = call_text("layaway_create", R"({"input":{"total_cents":100}})");
  EXPECT_EQ(missing.rfind("ERR: invalid args `input` for command `layaway_create`: ", 0), 0u) << missing;
  EXPECT_NE(missing.find("missing field `customer_name`"), std::string::npos) << missing;
  for (const auto* bad : {R"({"input":{"customer_name":"A","total_cents":1500.0}})",
                          R"({"input":{"customer_name":"A","total_cents":15,"items_json":[]}})",
                          R"({"input":{"customer_name":"A","total_cents":15,"customer_phone":null}})"}) {
    EXPECT_EQ(call_text("layaway_create", bad).rfind("ERR: invalid args `input` for command `layaway_create`", 0), 0u)
        << bad;
  }
  EXPECT_EQ(call_text("layaway_pay", R"({"id":1,"amountCents":"5"})").rfind("ERR: invalid args `amountCents`", 0), 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_orders"), 0);

  sign_in("Boss", "admin");
  const auto id = std::to_string(*layaway("layaway_create", body).id);
  const auto clerk = sign_in("Karim", "cashier");
  set_override(clerk.id, "sales.create", false);
  const auto denied_before = denied_rows();
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"layaway_create", body},
           {"layaway_pay", R"({"id":)" + id + R"(,"amountCents":100})"},
           {"layaway_complete", R"({"id":)" + id + "}"},
           {"layaway_cancel", R"({"id":)" + id + "}"}}) {
    EXPECT_EQ(call_text(name, args), "ERR: Permission denied: sales.create") << name;
  }
  EXPECT_EQ(denied_rows(), denied_before + 4);
  EXPECT_EQ(list<LayawayRecord>("layaway_list", "{}").size(), 1u);
  EXPECT_EQ(list<LayawayPayment>("layaway_payments", R"({"id":)" + id + "}").size(), 1u);
  EXPECT_EQ(layaway("layaway_get", R"({"id":)" + id + "}").status, "open");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM layaway_orders"), 1);
  EXPECT_EQ(reserved("A"), 1);
}

}  // namespace
}  // namespace pos::customers
