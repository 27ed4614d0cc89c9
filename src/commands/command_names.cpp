#include "commands/command_names.hpp"

#include <algorithm>
#include <array>

namespace pos::commands {
namespace {

using A = CommandArea;
using K = DispatchKind;

constexpr CommandEntry kCommands[] = {
    // Start-up and application shell (4)
    {"get_config", A::Shell}, {"get_setting", A::Shell}, {"save_config", A::Shell}, {"set_setting", A::Shell},
    // Accounts, PINs, permissions and audit (32)
    {"activate_pinless_session", A::Accounts}, {"add_audit_entry", A::Accounts}, {"add_user", A::Accounts},
    {"check_pin_match", A::Accounts}, {"clear_audit_log", A::Accounts}, {"clear_permission_override", A::Accounts},
    {"clear_user_session", A::Accounts}, {"delete_user", A::Accounts}, {"get_all_audit_entries", A::Accounts},
    {"get_all_users", A::Accounts}, {"get_audit_by_action", A::Accounts}, {"get_audit_by_date_range", A::Accounts},
    {"get_audit_by_entity", A::Accounts}, {"get_effective_permissions", A::Accounts}, {"get_owner_pin", A::Accounts},
    {"get_pin_lockout_status", A::Accounts}, {"get_recovery_key", A::Accounts},
    {"get_recovery_key_plaintext", A::Accounts}, {"get_role_permission_baseline", A::Accounts},
    {"get_user", A::Accounts}, {"hash_pin", A::Accounts}, {"hash_recovery_key", A::Accounts},
    {"reset_user_pin_with_recovery", A::Accounts}, {"save_owner_pin", A::Accounts}, {"save_recovery_key", A::Accounts},
    {"save_recovery_key_plaintext", A::Accounts}, {"set_permission_override", A::Accounts},
    {"update_user", A::Accounts}, {"verify_pin_backend", A::Accounts}, {"verify_pin_secure", A::Accounts},
    {"verify_recovery_key", A::Accounts}, {"verify_recovery_key_secure", A::Accounts},
    // Products and catalogue (37)
    {"add_category", A::Catalog}, {"add_product", A::Catalog}, {"barcode_catalog_stats", A::Catalog},
    {"decrement_batch_quantity", A::Catalog}, {"decrement_variant_stock", A::Catalog}, {"delete_category", A::Catalog},
    {"delete_product", A::Catalog}, {"delete_product_batch", A::Catalog}, {"delete_product_variant", A::Catalog},
    {"ensure_brantel_compact_barcode", A::Catalog}, {"find_variant_by_barcode", A::Catalog},
    {"get_all_categories", A::Catalog}, {"get_all_matching_products", A::Catalog},
    {"get_all_product_variants", A::Catalog}, {"get_all_products", A::Catalog},
    {"get_brantel_compact_barcode", A::Catalog}, {"get_category_analytics", A::Catalog}, {"get_product", A::Catalog},
    {"get_product_analytics", A::Catalog}, {"get_product_catalog_stats", A::Catalog},
    {"get_product_category_facets", A::Catalog}, {"get_product_counts", A::Catalog},
    {"get_product_variants", A::Catalog}, {"get_products_by_barcodes", A::Catalog}, {"get_products_page", A::Catalog},
    {"get_variant_performance", A::Catalog}, {"increment_product_stock", A::Catalog},
    {"list_product_batches", A::Catalog}, {"list_product_economics", A::Catalog},
    {"lookup_barcode_catalog", A::Catalog}, {"set_brantel_compact_barcode", A::Catalog},
    {"update_category", A::Catalog}, {"update_product", A::Catalog}, {"update_product_cost_price", A::Catalog},
    {"update_product_stock", A::Catalog}, {"upsert_product_batch", A::Catalog}, {"upsert_product_variant", A::Catalog},
    // Cart, checkout and sale creation (14)
    {"checkout_cart", A::Checkout}, {"clear_cart", A::Checkout}, {"clear_pending_lifecycle_update", A::Checkout},
    {"create_exchange_sale", A::Checkout}, {"create_sale", A::Checkout}, {"create_sale_with_payment", A::Checkout},
    {"drain_pending_lifecycle_updates", A::Checkout}, {"get_shopping_carts", A::Checkout},
    {"list_pending_post_commit_jobs", A::Checkout}, {"mark_post_commit_job_done", A::Checkout},
    {"mark_post_commit_job_failed", A::Checkout}, {"remove_cart_item", A::Checkout},
    {"set_cart_item_price", A::Checkout}, {"update_cart_item_quantity", A::Checkout},
    // Sales history, returns and statistics (29)
    {"add_return", A::SalesHistory}, {"assign_sale_to_user", A::SalesHistory}, {"delete_return", A::SalesHistory},
    {"delete_sale", A::SalesHistory}, {"export_sales", A::SalesHistory}, {"get_all_returns", A::SalesHistory},
    {"get_all_sales", A::SalesHistory}, {"get_deleted_sales_history", A::SalesHistory},
    {"get_peak_hours_analysis", A::SalesHistory}, {"get_peak_hours_analysis_range", A::SalesHistory},
    {"get_peak_hours_matrix_range", A::SalesHistory}, {"get_profit_stats", A::SalesHistory},
    {"get_realized_profit_stats", A::SalesHistory}, {"get_realized_profit_stats_range", A::SalesHistory},
    {"get_recent_sales", A::SalesHistory}, {"get_returns_by_reason", A::SalesHistory},
    {"get_sale_items", A::SalesHistory}, {"get_sale_tax_snapshot", A::SalesHistory},
    {"get_sales_page", A::SalesHistory}, {"get_sales_page_stats", A::SalesHistory},
    {"get_sales_stats", A::SalesHistory}, {"get_sales_trend", A::SalesHistory},
    {"get_sales_trend_range", A::SalesHistory}, {"get_stats", A::SalesHistory},
    {"get_today_realized_profit", A::SalesHistory}, {"get_today_stats", A::SalesHistory},
    {"restore_sale", A::SalesHistory}, {"update_return", A::SalesHistory}, {"update_return_status", A::SalesHistory},
    // Customers, loyalty, vouchers, gift cards, credit and layaways (56)
    {"add_credit_transaction", A::Customers}, {"add_customer", A::Customers},
    {"add_gift_card_transaction", A::Customers}, {"apply_credit_transaction", A::Customers},
    {"attach_customer_effects_to_sale", A::Customers}, {"create_credit", A::Customers},
    {"create_gift_card", A::Customers}, {"credit_application_create", A::Customers},
    {"credit_application_decide", A::Customers}, {"credit_application_get", A::Customers},
    {"credit_application_list", A::Customers}, {"delete_credit", A::Customers}, {"delete_customer", A::Customers},
    {"delete_customer_by_public_id", A::Customers}, {"delete_gift_card", A::Customers},
    {"find_customer_by_loyalty_barcode", A::Customers}, {"get_all_credits", A::Customers},
    {"get_all_customers", A::Customers}, {"get_all_gift_cards", A::Customers}, {"get_credit_by_customer", A::Customers},
    {"get_credit_transactions", A::Customers}, {"get_customer_purchase_history", A::Customers},
    {"get_gift_card_by_hash", A::Customers}, {"get_gift_card_transactions", A::Customers},
    {"layaway_cancel", A::Customers}, {"layaway_complete", A::Customers}, {"layaway_create", A::Customers},
    {"layaway_get", A::Customers}, {"layaway_list", A::Customers}, {"layaway_pay", A::Customers},
    {"layaway_payments", A::Customers}, {"link_sale_to_customer", A::Customers}, {"loyalty_add_bonus", A::Customers},
    {"loyalty_analytics_summary", A::Customers}, {"loyalty_create_reward", A::Customers},
    {"loyalty_delete_reward", A::Customers}, {"loyalty_expire_points", A::Customers},
    {"loyalty_list_rewards", A::Customers}, {"loyalty_redeem_reward", A::Customers},
    {"loyalty_transaction_page", A::Customers}, {"loyalty_update_reward", A::Customers},
    {"redeem_gift_card_atomic", A::Customers}, {"reload_gift_card_atomic", A::Customers},
    {"search_customers", A::Customers}, {"set_customer_checkout_signal", A::Customers},
    {"set_customer_tier", A::Customers}, {"update_credit", A::Customers}, {"update_customer", A::Customers},
    {"update_customer_by_public_id", A::Customers}, {"update_customer_stats", A::Customers},
    {"update_gift_card", A::Customers}, {"voucher_get_for_sale", A::Customers}, {"voucher_import", A::Customers},
    {"voucher_list_for_product", A::Customers}, {"voucher_stats", A::Customers}, {"voucher_void", A::Customers},
    // Register shifts, X/Z reports and expenses (19)
    {"add_cash_movement", A::Register}, {"add_expense", A::Register}, {"close_register_shift", A::Register},
    {"create_register_shift", A::Register}, {"delete_expense", A::Register},
    {"delete_expense_by_public_id", A::Register}, {"generate_x_report", A::Register},
    {"generate_z_report", A::Register}, {"get_active_register_shift", A::Register}, {"get_all_expenses", A::Register},
    {"get_all_register_shifts", A::Register}, {"get_expenses_by_date_range", A::Register},
    {"get_shift_movements", A::Register}, {"list_z_reports", A::Register},
    {"record_post_commit_shift_sale_once", A::Register}, {"record_refund_in_shift", A::Register},
    {"record_sale_in_shift", A::Register}, {"update_expense", A::Register},
    {"update_expense_by_public_id", A::Register},
    // Stock takes, adjustments, waste and storage zones (33)
    {"add_inventory_adjustment", A::Stock}, {"add_stock_take_lines_batch", A::Stock}, {"add_waste_entry", A::Stock},
    {"approve_stock_take_lines", A::Stock}, {"archive_storage_zone", A::Stock}, {"assign_products_to_zone", A::Stock},
    {"cancel_stock_take_session", A::Stock}, {"commit_stock_take_session", A::Stock}, {"complete_stock_take", A::Stock},
    {"create_stock_take", A::Stock}, {"create_stock_take_session", A::Stock}, {"delete_waste_entry", A::Stock},
    {"export_inventory", A::Stock}, {"finalize_stock_take", A::Stock}, {"get_all_inventory_adjustments", A::Stock},
    {"get_all_stock_takes", A::Stock}, {"get_expiry_risk_board", A::Stock}, {"get_low_stock_products", A::Stock},
    {"get_product_storage_page", A::Stock}, {"get_product_waste_dossier", A::Stock},
    {"get_restock_recommendations", A::Stock}, {"get_waste_entries", A::Stock}, {"get_waste_entries_page", A::Stock},
    {"get_waste_intelligence", A::Stock}, {"list_dead_stock", A::Stock}, {"list_stock_take_lines", A::Stock},
    {"list_stock_take_sessions", A::Stock}, {"list_storage_zones", A::Stock}, {"read_waste_evidence", A::Stock},
    {"save_waste_evidence", A::Stock}, {"set_stock_take_session_status", A::Stock}, {"update_stock_take", A::Stock},
    {"upsert_storage_zone", A::Stock},
    // Suppliers, purchase orders, goods receipts and cost layers (22)
    {"add_supplier", A::Purchasing}, {"create_grn", A::Purchasing}, {"delete_supplier", A::Purchasing},
    {"get_all_suppliers", A::Purchasing}, {"get_supplier", A::Purchasing},
    {"get_supplier_purchase_history", A::Purchasing}, {"link_sale_to_supplier", A::Purchasing},
    {"list_cost_increases", A::Purchasing}, {"list_grns_for_po", A::Purchasing},
    {"purchase_order_create", A::Purchasing}, {"purchase_order_get", A::Purchasing},
    {"purchase_order_list_page", A::Purchasing}, {"purchase_order_receive", A::Purchasing},
    {"purchase_order_transition", A::Purchasing}, {"supplier_create", A::Purchasing},
    {"supplier_ledger_list", A::Purchasing}, {"supplier_list", A::Purchasing}, {"supplier_rma_create", A::Purchasing},
    {"supplier_rma_list", A::Purchasing}, {"supplier_rma_update_status", A::Purchasing},
    {"supplier_update", A::Purchasing}, {"update_supplier", A::Purchasing},
    // Restaurant floor, table sessions, reservations, modifiers and recipes (42)
    {"add_modifier_group", A::RestaurantFloor}, {"add_recipe", A::RestaurantFloor},
    {"add_wait_list_entry", A::RestaurantFloor}, {"apply_post_commit_recipe_deduction_once", A::RestaurantFloor},
    {"create_floor", A::RestaurantFloor}, {"create_floor_table", A::RestaurantFloor},
    {"db_create_reservation", A::RestaurantFloor}, {"db_update_reservation_status", A::RestaurantFloor},
    {"delete_floor", A::RestaurantFloor}, {"delete_floor_table", A::RestaurantFloor},
    {"delete_modifier_group", A::RestaurantFloor}, {"delete_recipe", A::RestaurantFloor},
    {"delete_reservation", A::RestaurantFloor}, {"get_all_floors", A::RestaurantFloor},
    {"get_all_modifier_groups", A::RestaurantFloor}, {"get_all_recipes", A::RestaurantFloor},
    {"get_all_reservations", A::RestaurantFloor}, {"get_all_tables", A::RestaurantFloor},
    {"get_floor_tables", A::RestaurantFloor}, {"get_product_modifier_groups", A::RestaurantFloor},
    {"get_recipe_by_barcode", A::RestaurantFloor}, {"get_reservations_by_date", A::RestaurantFloor},
    {"list_active_wait_list", A::RestaurantFloor}, {"merge_floor_tables", A::RestaurantFloor},
    {"remove_wait_list_entry", A::RestaurantFloor}, {"rename_floor", A::RestaurantFloor},
    {"restaurant_close_table_session", A::RestaurantFloor},
    {"restaurant_get_active_order_for_table", A::RestaurantFloor},
    {"restaurant_get_active_session_for_table", A::RestaurantFloor},
    {"restaurant_merge_table_sessions", A::RestaurantFloor}, {"restaurant_open_table_session", A::RestaurantFloor},
    {"restaurant_transfer_table_session", A::RestaurantFloor}, {"seat_wait_list_entry", A::RestaurantFloor},
    {"set_product_modifier_groups", A::RestaurantFloor}, {"unmerge_floor_table", A::RestaurantFloor},
    {"update_floor_table", A::RestaurantFloor}, {"update_floor_table_capacity", A::RestaurantFloor},
    {"update_floor_table_details", A::RestaurantFloor}, {"update_floor_table_position", A::RestaurantFloor},
    {"update_modifier_group", A::RestaurantFloor}, {"update_recipe", A::RestaurantFloor},
    {"update_wait_list_entry", A::RestaurantFloor},
    // Restaurant orders, kitchen and payments (28)
    {"cancel_kitchen_order", A::RestaurantOrders}, {"create_kitchen_order", A::RestaurantOrders},
    {"get_all_unpaid_orders_summary", A::RestaurantOrders}, {"get_kds_viewer_url", A::RestaurantOrders},
    {"get_kitchen_orders", A::RestaurantOrders}, {"get_unpaid_restaurant_order", A::RestaurantOrders},
    {"partial_cancel_kitchen_items", A::RestaurantOrders}, {"restaurant_add_order_items", A::RestaurantOrders},
    {"restaurant_apply_payment", A::RestaurantOrders}, {"restaurant_comp_order_item", A::RestaurantOrders},
    {"restaurant_fire_course", A::RestaurantOrders}, {"restaurant_get_order", A::RestaurantOrders},
    {"restaurant_get_order_timeline", A::RestaurantOrders}, {"restaurant_link_legacy_sale", A::RestaurantOrders},
    {"restaurant_list_active_kitchen_orders", A::RestaurantOrders},
    {"restaurant_list_order_items", A::RestaurantOrders}, {"restaurant_list_payments", A::RestaurantOrders},
    {"restaurant_mark_items_ready", A::RestaurantOrders}, {"restaurant_mark_items_served", A::RestaurantOrders},
    {"restaurant_open_order", A::RestaurantOrders}, {"restaurant_refund_order", A::RestaurantOrders},
    {"restaurant_reopen_closed_order", A::RestaurantOrders}, {"restaurant_reverse_payment", A::RestaurantOrders},
    {"restaurant_update_service_charge", A::RestaurantOrders}, {"restaurant_void_order_item", A::RestaurantOrders},
    {"settle_unpaid_restaurant_order", A::RestaurantOrders}, {"update_kitchen_item_status", A::RestaurantOrders},
    {"update_order_kitchen_status", A::RestaurantOrders},
    // Pharmacy (32)
    {"add_controlled_substance_entry", A::Pharmacy}, {"capture_checkout_prescription", A::Pharmacy},
    {"delete_mutuelle", A::Pharmacy}, {"export_mutuelle_claims_csv", A::Pharmacy}, {"get_mutuelle", A::Pharmacy},
    {"get_patient", A::Pharmacy}, {"get_pharmacist_by_license", A::Pharmacy}, {"get_prescription", A::Pharmacy},
    {"import_dci_database_from_csv", A::Pharmacy}, {"link_product_to_dci", A::Pharmacy},
    {"list_controlled_substance_entries", A::Pharmacy}, {"list_dci_entries", A::Pharmacy},
    {"list_dispense_candidates", A::Pharmacy}, {"list_mutuelle_claims", A::Pharmacy}, {"list_mutuelles", A::Pharmacy},
    {"list_patients", A::Pharmacy}, {"list_pharmacists", A::Pharmacy}, {"list_prescriptions", A::Pharmacy},
    {"mark_mutuelle_claims_status", A::Pharmacy}, {"pharmacist_checkout_status", A::Pharmacy},
    {"record_refill", A::Pharmacy}, {"remove_pharmacist_profile", A::Pharmacy}, {"save_rx_scan", A::Pharmacy},
    {"session_pharmacist_for_checkout", A::Pharmacy}, {"soft_delete_controlled_substance_entry", A::Pharmacy},
    {"soft_delete_patient", A::Pharmacy}, {"upsert_dci_entry", A::Pharmacy}, {"upsert_mutuelle", A::Pharmacy},
    {"upsert_patient", A::Pharmacy}, {"upsert_pharmacist", A::Pharmacy}, {"upsert_prescription", A::Pharmacy},
    {"verify_pharmacist_pin", A::Pharmacy},
    // Phone register (36)
    {"carrier_unlock_bulk_mark", A::PhoneRegister}, {"phone_donor_create", A::PhoneRegister},
    {"phone_donor_list", A::PhoneRegister}, {"phone_donor_return", A::PhoneRegister},
    {"phone_price_history_for", A::PhoneRegister}, {"phone_price_history_insert", A::PhoneRegister},
    {"phone_register_apply_transition", A::PhoneRegister}, {"phone_register_batch_create", A::PhoneRegister},
    {"phone_register_create", A::PhoneRegister}, {"phone_register_cycles", A::PhoneRegister},
    {"phone_register_delete", A::PhoneRegister}, {"phone_register_detect_devices", A::PhoneRegister, K::WithoutCall},
    {"phone_register_find_by_identifier", A::PhoneRegister},
    {"phone_register_find_by_product_barcode", A::PhoneRegister}, {"phone_register_get_recent", A::PhoneRegister},
    {"phone_register_mark_returned", A::PhoneRegister}, {"phone_register_reacquire", A::PhoneRegister},
    {"phone_register_read_android", A::PhoneRegister}, {"phone_register_read_iphone", A::PhoneRegister},
    {"phone_register_reconcile_possession", A::PhoneRegister}, {"phone_register_set_status", A::PhoneRegister},
    {"phone_register_update", A::PhoneRegister}, {"phone_register_write_off", A::PhoneRegister},
    {"phone_registration_get_pending_unlocks", A::PhoneRegister},
    {"phone_registration_get_unlock_followup", A::PhoneRegister},
    {"phone_registration_search_by_imei", A::PhoneRegister},
    {"phone_registration_set_unlock_followup", A::PhoneRegister}, {"phone_seller_history", A::PhoneRegister},
    {"phone_teardown_create", A::PhoneRegister}, {"phone_teardown_list", A::PhoneRegister},
    {"phone_teardown_next_number", A::PhoneRegister}, {"phone_teardown_reverse", A::PhoneRegister},
    {"theft_report_add", A::PhoneRegister}, {"theft_report_check_imei", A::PhoneRegister},
    {"theft_report_list", A::PhoneRegister}, {"theft_report_resolve", A::PhoneRegister},
    // Phone deals (25)
    {"phone_deal_archive", A::PhoneDeals}, {"phone_deal_cancel", A::PhoneDeals},
    {"phone_deal_complete_consignment_payout", A::PhoneDeals}, {"phone_deal_create", A::PhoneDeals},
    {"phone_deal_forfeit_holdback", A::PhoneDeals}, {"phone_deal_get", A::PhoneDeals},
    {"phone_deal_link_line_phone", A::PhoneDeals}, {"phone_deal_list_active_consignments_page", A::PhoneDeals},
    {"phone_deal_list_due_page", A::PhoneDeals}, {"phone_deal_list_page", A::PhoneDeals},
    {"phone_deal_list_party_page", A::PhoneDeals}, {"phone_deal_lookup_consignment_for_phone", A::PhoneDeals},
    {"phone_deal_mark_consignment_sold", A::PhoneDeals}, {"phone_deal_migration_quarantine_dismiss", A::PhoneDeals},
    {"phone_deal_migration_quarantine_list_page", A::PhoneDeals},
    {"phone_deal_migration_quarantine_retry", A::PhoneDeals}, {"phone_deal_migration_status", A::PhoneDeals},
    {"phone_deal_record_payment", A::PhoneDeals}, {"phone_deal_release_holdback", A::PhoneDeals},
    {"phone_deal_return_consignment", A::PhoneDeals}, {"phone_deal_reverse", A::PhoneDeals},
    {"phone_deal_set_cheque_status", A::PhoneDeals}, {"phone_party_credit_limit_get", A::PhoneDeals},
    {"phone_party_credit_limit_list_page", A::PhoneDeals}, {"phone_party_credit_limit_set", A::PhoneDeals},
    // Phone-shop records (38)
    {"phone_shop_appointment_delete", A::PhoneShop}, {"phone_shop_appointment_upsert", A::PhoneShop},
    {"phone_shop_appointments_list_page", A::PhoneShop}, {"phone_shop_contract_archive", A::PhoneShop},
    {"phone_shop_contract_get_latest", A::PhoneShop}, {"phone_shop_contract_save", A::PhoneShop},
    {"phone_shop_contract_void", A::PhoneShop}, {"phone_shop_contracts_list_by_phone", A::PhoneShop},
    {"phone_shop_contracts_list_page", A::PhoneShop}, {"phone_shop_intake_delete", A::PhoneShop},
    {"phone_shop_intake_get", A::PhoneShop}, {"phone_shop_intake_list_page", A::PhoneShop},
    {"phone_shop_intake_upsert", A::PhoneShop}, {"phone_shop_loaner_delete", A::PhoneShop},
    {"phone_shop_loaner_upsert", A::PhoneShop}, {"phone_shop_loaners_list", A::PhoneShop},
    {"phone_shop_migration_status", A::PhoneShop}, {"phone_shop_multi_store_stock_get", A::PhoneShop},
    {"phone_shop_multi_store_stock_list_page", A::PhoneShop}, {"phone_shop_multi_store_stock_set", A::PhoneShop},
    {"phone_shop_parts_bom_delete", A::PhoneShop}, {"phone_shop_parts_bom_list", A::PhoneShop},
    {"phone_shop_parts_bom_upsert", A::PhoneShop}, {"phone_shop_repair_extras_get", A::PhoneShop},
    {"phone_shop_repair_extras_list_page", A::PhoneShop}, {"phone_shop_repair_extras_upsert", A::PhoneShop},
    {"phone_shop_supplier_rma_delete", A::PhoneShop}, {"phone_shop_supplier_rma_list_page", A::PhoneShop},
    {"phone_shop_supplier_rma_upsert", A::PhoneShop}, {"phone_shop_technician_deactivate", A::PhoneShop},
    {"phone_shop_technician_upsert", A::PhoneShop}, {"phone_shop_technicians_list", A::PhoneShop},
    {"phoneshop_delete_blob", A::PhoneShop}, {"phoneshop_load_blob", A::PhoneShop},
    {"phoneshop_purge_subject", A::PhoneShop}, {"phoneshop_save_blob", A::PhoneShop},
    {"repair_parts_list", A::PhoneShop}, {"repair_parts_sync", A::PhoneShop},
    // Phone diagnostics over USB (4)
    {"get_connected_devices", A::PhoneUsb}, {"get_driver_status", A::PhoneUsb, K::WithoutCall},
    {"install_adb_drivers", A::PhoneUsb}, {"install_idevice_drivers", A::PhoneUsb},
    // Accessory checks and Android security (17)
    {"accessory_cancel_airpods_scan", A::AccessoryChecks},
    {"accessory_detect_presence", A::AccessoryChecks, K::WithoutCall}, {"accessory_scan_airpods", A::AccessoryChecks},
    {"accessory_scan_lightning_accessory", A::AccessoryChecks}, {"accessory_scan_lightning_cable", A::AccessoryChecks},
    {"android_security_cancel_session", A::AccessoryChecks},
    {"android_security_fetch_popup_detections", A::AccessoryChecks}, {"android_security_get_scan", A::AccessoryChecks},
    {"android_security_install", A::AccessoryChecks}, {"android_security_launch_session", A::AccessoryChecks},
    {"android_security_list_scans", A::AccessoryChecks}, {"android_security_purge_scans", A::AccessoryChecks},
    {"android_security_save_scan", A::AccessoryChecks}, {"android_security_start_report_listener", A::AccessoryChecks},
    {"android_security_status", A::AccessoryChecks}, {"android_security_uninstall", A::AccessoryChecks},
    {"android_security_uninstall_package", A::AccessoryChecks},
    // Compatibility catalogues (15)
    {"battery_catalog_import", A::CompatibilityCatalogues}, {"battery_catalog_status", A::CompatibilityCatalogues},
    {"battery_compatibility_search", A::CompatibilityCatalogues}, {"case_catalog_import", A::CompatibilityCatalogues},
    {"case_catalog_status", A::CompatibilityCatalogues}, {"case_compatibility_search", A::CompatibilityCatalogues},
    {"charging_catalog_import", A::CompatibilityCatalogues}, {"charging_catalog_status", A::CompatibilityCatalogues},
    {"charging_compatibility_search", A::CompatibilityCatalogues},
    {"display_catalog_import", A::CompatibilityCatalogues}, {"display_catalog_status", A::CompatibilityCatalogues},
    {"display_compatibility_search", A::CompatibilityCatalogues},
    {"screen_protector_catalog_import", A::CompatibilityCatalogues},
    {"screen_protector_catalog_status", A::CompatibilityCatalogues},
    {"screen_protector_compatibility_search", A::CompatibilityCatalogues},
    // Electronics register (13)
    {"electronics_audit_list_page", A::Electronics}, {"electronics_migration_quarantine_dismiss", A::Electronics},
    {"electronics_migration_quarantine_list_page", A::Electronics},
    {"electronics_migration_quarantine_retry", A::Electronics}, {"electronics_migration_status", A::Electronics},
    {"electronics_register_add_warranty_claim", A::Electronics}, {"electronics_register_create", A::Electronics},
    {"electronics_register_delete", A::Electronics}, {"electronics_register_get_by_serial", A::Electronics},
    {"electronics_register_list", A::Electronics}, {"electronics_register_list_page", A::Electronics},
    {"electronics_register_list_warranty_claims", A::Electronics}, {"electronics_register_update", A::Electronics},
    // Education centre commands (49)
    {"education_add_to_waitlist", A::Education}, {"education_attendance_report", A::Education},
    {"education_commit_import", A::Education}, {"education_convert_waitlist", A::Education},
    {"education_create_charge", A::Education}, {"education_create_enrollment", A::Education},
    {"education_create_group", A::Education}, {"education_create_student", A::Education},
    {"education_finance_report", A::Education}, {"education_generate_sessions", A::Education},
    {"education_get_account_statement", A::Education}, {"education_get_group_detail", A::Education},
    {"education_get_payment", A::Education}, {"education_get_roster", A::Education},
    {"education_get_student", A::Education}, {"education_get_student_detail", A::Education},
    {"education_list_absence_notices", A::Education}, {"education_list_charges", A::Education},
    {"education_list_enrollments", A::Education}, {"education_list_exceptions", A::Education},
    {"education_list_family_open_charges", A::Education}, {"education_list_groups", A::Education},
    {"education_list_overdue_accounts", A::Education}, {"education_list_payments", A::Education},
    {"education_list_sessions", A::Education}, {"education_list_student_charges", A::Education},
    {"education_list_students", A::Education}, {"education_list_waitlist", A::Education},
    {"education_overview", A::Education}, {"education_post_payment", A::Education},
    {"education_preview_charge_run", A::Education}, {"education_preview_import", A::Education},
    {"education_reverse_payment", A::Education}, {"education_run_charge_generation", A::Education},
    {"education_save_attendance", A::Education}, {"education_send_fee_reminder", A::Education},
    {"education_teacher_workload", A::Education}, {"education_transfer_enrollment", A::Education},
    {"education_update_enrollment_status", A::Education}, {"education_update_group", A::Education},
    {"education_update_group_status", A::Education}, {"education_update_session", A::Education},
    {"education_update_session_status", A::Education}, {"education_update_student", A::Education},
    {"education_update_student_pipeline", A::Education}, {"education_update_student_status", A::Education},
    {"education_update_waitlist_status", A::Education}, {"education_upsert_guardian", A::Education},
    {"education_void_charge", A::Education},
    // Rentals, bookstore and service orders (24)
    {"bookstore_archive_school_list", A::RentalsBookstoreServiceOrders},
    {"bookstore_get_catalog_profile", A::RentalsBookstoreServiceOrders},
    {"bookstore_get_school_list", A::RentalsBookstoreServiceOrders},
    {"bookstore_list_school_lists", A::RentalsBookstoreServiceOrders},
    {"bookstore_list_special_orders", A::RentalsBookstoreServiceOrders},
    {"bookstore_save_school_list", A::RentalsBookstoreServiceOrders},
    {"bookstore_save_special_order", A::RentalsBookstoreServiceOrders},
    {"bookstore_search_catalog", A::RentalsBookstoreServiceOrders},
    {"bookstore_upsert_catalog_profile", A::RentalsBookstoreServiceOrders},
    {"create_rental_contract", A::RentalsBookstoreServiceOrders},
    {"create_rental_revenue_sale", A::RentalsBookstoreServiceOrders},
    {"delete_rental_contract", A::RentalsBookstoreServiceOrders},
    {"get_rental_contract", A::RentalsBookstoreServiceOrders},
    {"list_rental_contracts", A::RentalsBookstoreServiceOrders}, {"mark_rental_lost", A::RentalsBookstoreServiceOrders},
    {"mark_rental_returned", A::RentalsBookstoreServiceOrders},
    {"service_order_create", A::RentalsBookstoreServiceOrders},
    {"service_order_delete", A::RentalsBookstoreServiceOrders},
    {"service_order_get_all", A::RentalsBookstoreServiceOrders},
    {"service_order_record_parts_usage", A::RentalsBookstoreServiceOrders},
    {"service_order_update", A::RentalsBookstoreServiceOrders},
    {"service_order_update_status", A::RentalsBookstoreServiceOrders},
    {"update_overdue_rental_statuses", A::RentalsBookstoreServiceOrders},
    {"update_rental_contract", A::RentalsBookstoreServiceOrders},
    // Commercial documents and company profile (28)
    {"add_commercial_document_payment", A::CommercialDocuments},
    {"convert_commercial_document", A::CommercialDocuments}, {"delete_commercial_document", A::CommercialDocuments},
    {"delete_commercial_partner", A::CommercialDocuments}, {"delete_commercial_recurring", A::CommercialDocuments},
    {"delete_commercial_reminder_rule", A::CommercialDocuments}, {"delete_commercial_template", A::CommercialDocuments},
    {"export_commercial_fec", A::CommercialDocuments}, {"get_commercial_document", A::CommercialDocuments},
    {"get_commercial_partner", A::CommercialDocuments}, {"get_company_profile", A::CommercialDocuments},
    {"list_commercial_document_activity", A::CommercialDocuments},
    {"list_commercial_documents", A::CommercialDocuments}, {"list_commercial_partner_stats", A::CommercialDocuments},
    {"list_commercial_partners", A::CommercialDocuments}, {"list_commercial_recurring", A::CommercialDocuments},
    {"list_commercial_reminder_rules", A::CommercialDocuments}, {"list_commercial_templates", A::CommercialDocuments},
    {"lock_commercial_document", A::CommercialDocuments}, {"record_commercial_reminder_sent", A::CommercialDocuments},
    {"save_commercial_document", A::CommercialDocuments}, {"save_commercial_partner", A::CommercialDocuments},
    {"save_commercial_recurring", A::CommercialDocuments}, {"save_commercial_reminder_rule", A::CommercialDocuments},
    {"save_commercial_template", A::CommercialDocuments}, {"save_company_profile", A::CommercialDocuments},
    {"validate_commercial_document", A::CommercialDocuments}, {"validate_company_identity", A::CommercialDocuments},
    // Time clock, shifts and schedules (30)
    {"add_employee_note", A::TimeClock}, {"add_schedule_shift", A::TimeClock}, {"add_time_entry", A::TimeClock},
    {"apply_schedule_template", A::TimeClock}, {"complete_time_shift", A::TimeClock},
    {"create_staff_request", A::TimeClock}, {"create_time_shift", A::TimeClock}, {"decide_staff_request", A::TimeClock},
    {"delete_schedule_shift", A::TimeClock}, {"delete_schedule_template", A::TimeClock},
    {"get_active_shift_db", A::TimeClock}, {"get_all_active_shifts", A::TimeClock},
    {"get_archived_schedule_shifts", A::TimeClock}, {"get_last_time_entry", A::TimeClock},
    {"get_schedule_shifts", A::TimeClock}, {"get_shift_exceptions", A::TimeClock},
    {"get_team_shift_history", A::TimeClock}, {"get_time_entries", A::TimeClock}, {"get_user_shifts", A::TimeClock},
    {"import_legacy_schedule_shift", A::TimeClock}, {"list_employee_notes", A::TimeClock},
    {"list_my_staff_requests", A::TimeClock}, {"list_pending_break_proposals", A::TimeClock},
    {"list_pending_staff_requests", A::TimeClock}, {"list_schedule_templates", A::TimeClock},
    {"resolve_pending_break_proposal", A::TimeClock}, {"save_schedule_template", A::TimeClock},
    {"set_schedule_shift_user", A::TimeClock}, {"update_schedule_shift", A::TimeClock},
    {"update_shift_breaks", A::TimeClock},
    // Employee performance, signals and alerts (35)
    {"acknowledge_exception", A::Performance}, {"calculate_goal_plan", A::Performance}, {"cancel_goal", A::Performance},
    {"count_my_unread_notifications", A::Performance}, {"count_unread_owner_alerts", A::Performance},
    {"dismiss_alert", A::Performance}, {"dismiss_my_notification", A::Performance}, {"get_active_goal", A::Performance},
    {"get_alert_budget", A::Performance}, {"get_behavior_signals", A::Performance},
    {"get_exception_thresholds", A::Performance}, {"get_goal_history", A::Performance},
    {"get_mobile_summary", A::Performance}, {"get_performance_snapshot", A::Performance},
    {"get_signal_delivery_pref", A::Performance}, {"get_team_live_status", A::Performance},
    {"get_team_performance", A::Performance}, {"get_user_performance", A::Performance},
    {"get_user_targets", A::Performance}, {"list_behavior_signal_catalog", A::Performance},
    {"list_mobile_outbox", A::Performance}, {"list_my_notifications", A::Performance},
    {"list_owner_alerts", A::Performance}, {"list_signal_delivery_prefs", A::Performance},
    {"mark_alert_read", A::Performance}, {"mark_my_notification_read", A::Performance},
    {"pull_mobile_summary", A::Performance}, {"run_exception_sweep", A::Performance},
    {"save_exception_threshold", A::Performance}, {"save_goal", A::Performance}, {"set_alert_budget", A::Performance},
    {"set_behavior_signal_enabled", A::Performance}, {"set_exception_reason", A::Performance},
    {"set_signal_delivery_pref", A::Performance}, {"set_user_target", A::Performance},
    // Telegram bot and notification channels (19)
    {"notifications_add_device", A::NotificationChannels},
    {"notifications_create_telegram_channel", A::NotificationChannels},
    {"notifications_delete_channel", A::NotificationChannels},
    {"notifications_get_channel_permissions", A::NotificationChannels},
    {"notifications_get_default_bot_language", A::NotificationChannels},
    {"notifications_get_max_devices", A::NotificationChannels},
    {"notifications_list_channels", A::NotificationChannels},
    {"notifications_poll_verification", A::NotificationChannels},
    {"notifications_rename_channel", A::NotificationChannels},
    {"notifications_reshare_invite", A::NotificationChannels},
    {"notifications_set_channel_enabled", A::NotificationChannels},
    {"notifications_set_channel_language", A::NotificationChannels},
    {"notifications_set_channel_permissions", A::NotificationChannels},
    {"notifications_set_channel_role", A::NotificationChannels},
    {"notifications_set_default_bot_language", A::NotificationChannels},
    {"notifications_set_max_devices", A::NotificationChannels},
    {"notifications_snooze_channel", A::NotificationChannels}, {"notifications_test_channel", A::NotificationChannels},
    {"notifications_unsnooze_channel", A::NotificationChannels},
    // Notification dispatch, outbox and PDF documents (14)
    {"notifications_delete_rule", A::NotificationDispatch},
    {"notifications_get_auto_send_phone_pdf", A::NotificationDispatch},
    {"notifications_get_daily_summary_hour", A::NotificationDispatch},
    {"notifications_list_rules", A::NotificationDispatch}, {"notifications_outbox_recent", A::NotificationDispatch},
    {"notifications_outbox_stats", A::NotificationDispatch}, {"notifications_retry_failed", A::NotificationDispatch},
    {"notifications_send_custom", A::NotificationDispatch},
    {"notifications_send_phone_contract_image", A::NotificationDispatch},
    {"notifications_send_phone_contract_pdf", A::NotificationDispatch},
    {"notifications_send_phone_spec_pdf", A::NotificationDispatch},
    {"notifications_set_auto_send_phone_pdf", A::NotificationDispatch},
    {"notifications_set_daily_summary_hour", A::NotificationDispatch},
    {"notifications_upsert_rule", A::NotificationDispatch},
    // AI assistant, proposals and product images (10)
    {"ai_generate_product_image", A::Assistant}, {"ai_search_product_image", A::Assistant},
    {"apply_assistant_proposal", A::Assistant}, {"get_ai_assistant_status", A::Assistant},
    {"get_ai_skills_status", A::Assistant}, {"get_receipt_ai_snapshot", A::Assistant},
    {"save_ai_assistant_config", A::Assistant}, {"save_ai_skills_document", A::Assistant},
    {"set_ai_provider_api_key", A::Assistant}, {"test_ai_provider_connection", A::Assistant},
    // Copilot insights and forecasts (17)
    {"copilot_action_preview", A::Copilot}, {"copilot_anomalies", A::Copilot}, {"copilot_apply_action", A::Copilot},
    {"copilot_ask", A::Copilot}, {"copilot_cancel_ask", A::Copilot}, {"copilot_dismiss_insight", A::Copilot},
    {"copilot_list_insights", A::Copilot}, {"copilot_mark_read", A::Copilot},
    {"copilot_pricing_suggestions", A::Copilot}, {"copilot_product_affinity", A::Copilot},
    {"copilot_revenue_forecast", A::Copilot}, {"copilot_scan_insights", A::Copilot},
    {"copilot_snooze_insight", A::Copilot}, {"copilot_stockout_forecast", A::Copilot}, {"copilot_summary", A::Copilot},
    {"copilot_unread_count", A::Copilot}, {"get_morning_brief", A::Copilot},
    // MCP bridge and tools (3)
    {"get_mcp_bridge_status", A::McpBridge}, {"retry_mcp_bridge", A::McpBridge},
    {"set_mcp_bridge_enabled", A::McpBridge},
    // Terminal API server, client and terminal mode (19)
    {"get_connected_terminals_list", A::Terminal}, {"get_server_info", A::Terminal},
    {"get_server_terminal_permissions", A::Terminal}, {"get_server_terminal_users", A::Terminal},
    {"get_terminal_config", A::Terminal, K::WithoutCall}, {"get_terminal_info_new", A::Terminal, K::WithoutCall},
    {"get_terminal_mode_info", A::Terminal}, {"get_terminal_permissions", A::Terminal},
    {"is_terminal_configured", A::Terminal, K::WithoutCall}, {"mark_terminal_connected", A::Terminal, K::WithoutCall},
    {"save_terminal_config", A::Terminal}, {"save_terminal_permissions", A::Terminal},
    {"terminal_api_call", A::Terminal}, {"terminal_connect", A::Terminal},
    {"terminal_get_connection_status", A::Terminal}, {"terminal_sync_categories", A::Terminal},
    {"terminal_sync_products", A::Terminal}, {"terminal_sync_users", A::Terminal},
    {"test_server_connection", A::Terminal},
    // WebSocket, kitchen display, discovery and contract-signing servers (3)
    {"contract_sign_cancel", A::LocalServers}, {"contract_sign_create_session", A::LocalServers},
    {"contract_sign_poll", A::LocalServers},
    // Backup, restore, export and diagnostics (22)
    {"backup_close_warning", A::BackupDiagnostics}, {"browse_backup_folder", A::BackupDiagnostics},
    {"browse_database_file", A::BackupDiagnostics}, {"check_firewall_status", A::BackupDiagnostics, K::WithoutCall},
    {"export_database", A::BackupDiagnostics}, {"fix_firewall_rules", A::BackupDiagnostics},
    {"get_backup_status", A::BackupDiagnostics}, {"get_database_path", A::BackupDiagnostics},
    {"get_database_size", A::BackupDiagnostics}, {"get_debug_logs", A::BackupDiagnostics},
    {"get_diagnostics_report", A::BackupDiagnostics, K::InHandler}, {"import_database", A::BackupDiagnostics},
    {"list_backup_candidates", A::BackupDiagnostics}, {"restore_from_backup", A::BackupDiagnostics},
    {"run_backup_now", A::BackupDiagnostics}, {"save_backup_config", A::BackupDiagnostics},
    {"set_backup_passphrase", A::BackupDiagnostics}, {"set_diagnostics_enabled", A::BackupDiagnostics, K::InHandler},
    {"snooze_backup_close_warning", A::BackupDiagnostics}, {"suggest_backup_folder", A::BackupDiagnostics},
    {"updater_check", A::BackupDiagnostics}, {"updater_install", A::BackupDiagnostics},
    // Event history (rewind) and remote approvals (15)
    {"get_large_discount_thresholds", A::HistoryApprovals}, {"get_remote_approval_history", A::HistoryApprovals},
    {"get_remote_approval_policies", A::HistoryApprovals}, {"quote_configured_approval", A::HistoryApprovals},
    {"quote_sale_discount_approval", A::HistoryApprovals}, {"remote_approval_cancel", A::HistoryApprovals},
    {"remote_approval_create", A::HistoryApprovals}, {"remote_approval_status", A::HistoryApprovals},
    {"rewind_apply_preview", A::HistoryApprovals}, {"rewind_create_preview", A::HistoryApprovals},
    {"rewind_get_event_detail", A::HistoryApprovals}, {"rewind_get_story", A::HistoryApprovals},
    {"rewind_list_events", A::HistoryApprovals}, {"save_remote_approval_policy", A::HistoryApprovals},
    {"set_large_discount_thresholds", A::HistoryApprovals},
    // WooCommerce and Ozon Express integrations (26)
    {"ozon_add_parcel", A::Integrations}, {"ozon_bl_add_parcels", A::Integrations}, {"ozon_bl_create", A::Integrations},
    {"ozon_bl_delete", A::Integrations}, {"ozon_bl_list", A::Integrations}, {"ozon_bl_parcels", A::Integrations},
    {"ozon_bl_pdf_url", A::Integrations}, {"ozon_bl_remove_parcel", A::Integrations}, {"ozon_bl_save", A::Integrations},
    {"ozon_calc_fees", A::Integrations}, {"ozon_delete_shipment", A::Integrations},
    {"ozon_list_cached_cities", A::Integrations}, {"ozon_list_cities", A::Integrations},
    {"ozon_list_shipments", A::Integrations}, {"ozon_parcel_cancel", A::Integrations},
    {"ozon_parcel_info", A::Integrations}, {"ozon_parcel_label_url", A::Integrations},
    {"ozon_parcel_sticker_url", A::Integrations}, {"ozon_parcel_tracking", A::Integrations},
    {"ozon_parcel_tracking_bulk", A::Integrations}, {"ozon_refresh_active", A::Integrations},
    {"ozon_refresh_cities_cache", A::Integrations}, {"ozon_test_connection", A::Integrations},
    {"wc_get_order", A::Integrations}, {"wc_list_orders", A::Integrations}, {"wc_test_connection", A::Integrations},
    // CCTV cameras and sale video (10)
    {"delete_cctv_camera", A::Cctv}, {"get_cctv_bridge_status", A::Cctv}, {"get_sale_video_context", A::Cctv},
    {"list_cctv_cameras", A::Cctv}, {"start_dahua_live_view", A::Cctv}, {"start_dahua_sale_playback", A::Cctv},
    {"stop_dahua_live_view", A::Cctv}, {"stop_dahua_sale_playback", A::Cctv}, {"test_dahua_camera", A::Cctv},
    {"upsert_cctv_camera", A::Cctv},
    // Printing, scales, keyboard emulation and desktop helpers (16)
    {"broadcast_customer_display", A::Desktop}, {"broadcast_customer_display_config", A::Desktop},
    {"browse_image_file", A::Desktop, K::WithoutCall}, {"list_serial_ports", A::Desktop, K::WithoutCall},
    {"list_system_printers", A::Desktop}, {"open_file_dialog", A::Desktop, K::WithoutCall},
    {"print_image_to_system_printer", A::Desktop}, {"print_network_escpos", A::Desktop},
    {"print_to_system_printer", A::Desktop}, {"read_image_base64", A::Desktop}, {"read_scale_weight", A::Desktop},
    {"reveal_in_file_explorer", A::Desktop}, {"save_binary_to_disk", A::Desktop}, {"save_text_to_disk", A::Desktop},
    {"tare_scale", A::Desktop}, {"test_scale_connection", A::Desktop},
};

static_assert(std::size(kCommands) == kCommandCount);

// Names ordered by length, then bytes: a lookup first narrows to the names of
// its own length, so a miss costs only comparisons among those.
constexpr bool shorter_or_before(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

using SortedIndex = std::array<std::uint16_t, kCommandCount>;

constexpr SortedIndex make_sorted_index() {
  SortedIndex index{};
  for (std::size_t i = 0; i < kCommandCount; ++i) index[i] = static_cast<std::uint16_t>(i);
  std::sort(index.begin(), index.end(), [](std::uint16_t a, std::uint16_t b) {
    return shorter_or_before(kCommands[a].name, kCommands[b].name);
  });
  return index;
}

constexpr SortedIndex kSorted = make_sorted_index();

constexpr bool names_well_formed() {
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const std::string_view name = kCommands[kSorted[i]].name;
    if (name.size() < kShortestCommandName || name.size() > kLongestCommandName) return false;
    for (char c : name) {
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    // Strictly ascending also proves every name is there once.
    if (i > 0 && !shorter_or_before(kCommands[kSorted[i - 1]].name, name)) return false;
  }
  return true;
}
static_assert(names_well_formed(), "command names: lower-case, 8 to 42 bytes, each once");

constexpr std::size_t count_kind(DispatchKind kind) {
  std::size_t n = 0;
  for (const auto& entry : kCommands) n += entry.kind == kind ? 1 : 0;
  return n;
}
static_assert(count_kind(DispatchKind::WithoutCall) == 11);
static_assert(count_kind(DispatchKind::InHandler) == 2);

}  // namespace

std::span<const CommandEntry> command_list() { return kCommands; }

std::optional<std::size_t> find_command_index(std::string_view name) {
  if (name.size() < kShortestCommandName || name.size() > kLongestCommandName) return std::nullopt;
  const auto it = std::lower_bound(kSorted.begin(), kSorted.end(), name, [](std::uint16_t entry, std::string_view key) {
    return shorter_or_before(kCommands[entry].name, key);
  });
  if (it == kSorted.end() || kCommands[*it].name != name) return std::nullopt;
  return *it;
}

const CommandEntry* find_command(std::string_view name) {
  const auto index = find_command_index(name);
  return index ? &kCommands[*index] : nullptr;
}

}  // namespace pos::commands
