#include "history/rewind_backfill.hpp"

#include "db/schema_steps.hpp"

namespace pos::history {

Result<void> backfill_customer_sale_effects(db::Connection& connection) {
  // A sale whose effect row already exists keeps it; a row that breaks a check
  // of the table (a negative "earn" amount) is left out, as the effect is
  // derived data and the sale itself is untouched.
  return db::run_required(connection, R"sql(
INSERT OR IGNORE INTO customer_sale_effects(sale_id,customer_row_id,customer_id,sale_total_cents,loyalty_points_awarded,applied_at)
SELECT s.id,
       (SELECT MIN(c.id) FROM customers c WHERE c.customer_id=s.customer_id),
       s.customer_id,
       MAX(0,CASE WHEN s.total_amount_cents != 0 OR s.total_amount=0 THEN s.total_amount_cents
                  ELSE CAST(ROUND(s.total_amount*100) AS INTEGER) END),
       COALESCE((SELECT points FROM loyalty_transactions lt WHERE lt.sale_id=s.id AND lt.transaction_type='earn' LIMIT 1),0),
       COALESCE(s.timestamp,CURRENT_TIMESTAMP)
FROM sales s
WHERE s.customer_id IS NOT NULL AND TRIM(s.customer_id)<>''
  AND EXISTS (SELECT 1 FROM customers c WHERE c.customer_id=s.customer_id))sql");
}

// The actor of a sale event is the cashier only while that user still exists:
// a cashier id left behind by a deleted user would break the foreign key and
// stop every start. Entities are written only for events that exist, so an
// orphaned receipt line or sale item (or a receipt whose event was recorded
// under another id) cannot break the foreign key either.
Result<void> backfill_legacy_events(db::Connection& connection) {
  return db::run_required_batch(connection, R"sql(
INSERT OR IGNORE INTO rewind_business_events(event_id,event_type,source_table,source_id,occurred_at,actor_user_id,actor_name,eligibility,summary,payload_json,state_hash)
SELECT 'grn:'||g.id,'purchase.received','grn',CAST(g.id AS TEXT),g.received_at,NULL,
       CASE WHEN g.received_by IS NULL OR g.received_by='' THEN 'Unknown' ELSE g.received_by END,
       'inspect_only',
       'Goods receipt '||g.grn_number||' · '||COALESCE(g.supplier_name,'Supplier'),
       json_object('grn_id',g.id,'po_id',g.po_id,'legacy_backfill',1),
       lower(hex(randomblob(32)))
FROM grn g;
INSERT OR IGNORE INTO rewind_event_entities(event_id,role,entity_type,entity_id,quantity,amount_cents,metadata_json)
SELECT 'grn:'||l.grn_id,'received_item','product',l.product_barcode,SUM(l.received_qty),NULL,
       json_object('legacy_backfill',1,'product_name',MAX(l.product_name))
FROM grn_lines l
WHERE EXISTS (SELECT 1 FROM rewind_business_events e WHERE e.event_id='grn:'||l.grn_id)
GROUP BY l.grn_id,l.product_barcode;
INSERT OR IGNORE INTO rewind_business_events(event_id,event_type,source_table,source_id,occurred_at,actor_user_id,actor_name,eligibility,summary,payload_json,state_hash)
SELECT 'sale:'||s.id,'sale.completed','sales',CAST(s.id AS TEXT),s.timestamp,u.id,COALESCE(u.name,'Cashier'),
       'inspect_only','Sale #'||s.id,
       json_object('sale_id',s.id,'legacy_backfill',1),
       lower(hex(randomblob(32)))
FROM sales s LEFT JOIN users u ON u.id=s.cashier_id;
INSERT OR IGNORE INTO rewind_event_entities(event_id,role,entity_type,entity_id,quantity,amount_cents,metadata_json)
SELECT 'sale:'||i.sale_id,'sold_item','product',i.barcode,SUM(i.quantity),
       SUM(CASE WHEN i.subtotal_cents != 0 OR i.subtotal = 0 THEN i.subtotal_cents
                ELSE CAST(ROUND(i.subtotal*100) AS INTEGER) END),
       json_object('legacy_backfill',1,'product_name',MAX(i.product_name))
FROM sale_items i
WHERE EXISTS (SELECT 1 FROM rewind_business_events e WHERE e.event_id='sale:'||i.sale_id)
GROUP BY i.sale_id,i.barcode;
)sql");
}

}  // namespace pos::history
