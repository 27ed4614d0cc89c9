// v74-v76: the bookstore's catalogue profiles, school lists and special
// orders, the change-control column of school lists, and the full-text index
// of the catalogue with the triggers that keep it current.
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"

namespace pos::db::migrations {

Result<void> migration_v74(Connection& c) {
  return run_required_batch(c, R"sql(
    CREATE TABLE IF NOT EXISTS bookstore_catalog_profiles (
      product_barcode TEXT PRIMARY KEY REFERENCES products(barcode) ON UPDATE CASCADE ON DELETE CASCADE,
      isbn10 TEXT,
      isbn13 TEXT,
      title_ar TEXT,
      title_fr TEXT,
      title_en TEXT,
      subtitle TEXT,
      author TEXT,
      publisher TEXT,
      edition TEXT,
      publication_year INTEGER CHECK (publication_year IS NULL OR publication_year BETWEEN 1000 AND 2200),
      language TEXT,
      additional_languages_json TEXT,
      subject TEXT,
      keywords TEXT,
      school_level TEXT,
      grade TEXT,
      curriculum TEXT,
      academic_year TEXT,
      cover_url TEXT,
      metadata_source TEXT,
      metadata_updated_at TEXT,
      created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      version INTEGER NOT NULL DEFAULT 1
    );
    CREATE UNIQUE INDEX IF NOT EXISTS idx_bookstore_catalog_isbn10 ON bookstore_catalog_profiles(isbn10)
      WHERE isbn10 IS NOT NULL AND isbn10 <> '';
    CREATE UNIQUE INDEX IF NOT EXISTS idx_bookstore_catalog_isbn13 ON bookstore_catalog_profiles(isbn13)
      WHERE isbn13 IS NOT NULL AND isbn13 <> '';
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_author ON bookstore_catalog_profiles(author);
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_publisher ON bookstore_catalog_profiles(publisher);
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_education
      ON bookstore_catalog_profiles(academic_year, curriculum, school_level, grade, subject);

    CREATE TABLE IF NOT EXISTS bookstore_school_lists (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL,
      school_name TEXT,
      school_level TEXT,
      grade TEXT,
      curriculum TEXT,
      academic_year TEXT,
      status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('draft','active','archived')),
      notes TEXT,
      created_by TEXT,
      created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      version INTEGER NOT NULL DEFAULT 1
    );
    CREATE INDEX IF NOT EXISTS idx_bookstore_school_lists_scope
      ON bookstore_school_lists(status, academic_year, school_name, grade);

    CREATE TABLE IF NOT EXISTS bookstore_school_list_items (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      list_id INTEGER NOT NULL REFERENCES bookstore_school_lists(id) ON DELETE CASCADE,
      product_barcode TEXT REFERENCES products(barcode) ON UPDATE CASCADE ON DELETE SET NULL,
      required_title TEXT NOT NULL,
      isbn13 TEXT,
      quantity INTEGER NOT NULL DEFAULT 1 CHECK (quantity > 0 AND quantity <= 999),
      is_required INTEGER NOT NULL DEFAULT 1 CHECK (is_required IN (0,1)),
      notes TEXT,
      sort_order INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX IF NOT EXISTS idx_bookstore_school_list_items_list
      ON bookstore_school_list_items(list_id, sort_order, id);
    CREATE INDEX IF NOT EXISTS idx_bookstore_school_list_items_product
      ON bookstore_school_list_items(product_barcode);

    CREATE TABLE IF NOT EXISTS bookstore_special_orders (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      reference TEXT UNIQUE,
      customer_id TEXT,
      customer_name TEXT NOT NULL,
      customer_phone TEXT,
      customer_email TEXT,
      supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL,
      product_barcode TEXT REFERENCES products(barcode) ON UPDATE CASCADE ON DELETE SET NULL,
      isbn13 TEXT,
      title TEXT NOT NULL,
      author TEXT,
      quantity INTEGER NOT NULL DEFAULT 1 CHECK (quantity > 0 AND quantity <= 999),
      status TEXT NOT NULL DEFAULT 'requested'
        CHECK (status IN ('requested','ordered','arrived','ready','completed','cancelled')),
      deposit_cents INTEGER NOT NULL DEFAULT 0 CHECK (deposit_cents >= 0),
      expected_date TEXT,
      notification_method TEXT NOT NULL DEFAULT 'none'
        CHECK (notification_method IN ('none','phone','sms','email','whatsapp')),
      notification_status TEXT NOT NULL DEFAULT 'pending'
        CHECK (notification_status IN ('pending','sent','failed','not_required')),
      notified_at TEXT,
      notes TEXT,
      created_by TEXT,
      requested_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      ordered_at TEXT,
      arrived_at TEXT,
      ready_at TEXT,
      completed_at TEXT,
      cancelled_at TEXT,
      created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
      version INTEGER NOT NULL DEFAULT 1
    );
    CREATE INDEX IF NOT EXISTS idx_bookstore_special_orders_queue
      ON bookstore_special_orders(status, expected_date, requested_at DESC);
    CREATE INDEX IF NOT EXISTS idx_bookstore_special_orders_customer
      ON bookstore_special_orders(customer_id, requested_at DESC);
    CREATE INDEX IF NOT EXISTS idx_bookstore_special_orders_isbn ON bookstore_special_orders(isbn13);
  )sql");
}

Result<void> migration_v75(Connection& c) {
  return add_column_if_missing(c, "bookstore_school_lists", "version", "INTEGER NOT NULL DEFAULT 1");
}

// The index holds one row per profile whose product exists. A product whose
// barcode changes cascades into its profile first (whose update trigger
// writes the new row), so the product trigger clears the rows of both the
// old and the new barcode before it writes its own: never two rows.
Result<void> migration_v76(Connection& c) {
  return run_required_batch(c, R"sql(
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_school_level_nocase
      ON bookstore_catalog_profiles(school_level COLLATE NOCASE);
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_grade_nocase
      ON bookstore_catalog_profiles(grade COLLATE NOCASE);
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_curriculum_nocase
      ON bookstore_catalog_profiles(curriculum COLLATE NOCASE);
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_subject_nocase
      ON bookstore_catalog_profiles(subject COLLATE NOCASE);
    CREATE INDEX IF NOT EXISTS idx_bookstore_catalog_academic_year_nocase
      ON bookstore_catalog_profiles(academic_year COLLATE NOCASE);

    CREATE VIRTUAL TABLE IF NOT EXISTS bookstore_catalog_fts USING fts5(
      product_barcode UNINDEXED, product_name, isbn10, isbn13, title_ar, title_fr, title_en,
      subtitle, author, publisher, subject, keywords,
      tokenize = 'unicode61 remove_diacritics 2'
    );

    DELETE FROM bookstore_catalog_fts;
    INSERT INTO bookstore_catalog_fts (product_barcode, product_name, isbn10, isbn13, title_ar, title_fr,
                                       title_en, subtitle, author, publisher, subject, keywords)
    SELECT b.product_barcode, p.name, b.isbn10, b.isbn13, b.title_ar, b.title_fr, b.title_en, b.subtitle,
           b.author, b.publisher, b.subject, b.keywords
      FROM bookstore_catalog_profiles b JOIN products p ON p.barcode = b.product_barcode;

    CREATE TRIGGER IF NOT EXISTS bookstore_catalog_fts_ai AFTER INSERT ON bookstore_catalog_profiles
    BEGIN
      INSERT INTO bookstore_catalog_fts (product_barcode, product_name, isbn10, isbn13, title_ar, title_fr,
                                         title_en, subtitle, author, publisher, subject, keywords)
      SELECT NEW.product_barcode, p.name, NEW.isbn10, NEW.isbn13, NEW.title_ar, NEW.title_fr, NEW.title_en,
             NEW.subtitle, NEW.author, NEW.publisher, NEW.subject, NEW.keywords
        FROM products p WHERE p.barcode = NEW.product_barcode;
    END;

    CREATE TRIGGER IF NOT EXISTS bookstore_catalog_fts_au AFTER UPDATE ON bookstore_catalog_profiles
    BEGIN
      DELETE FROM bookstore_catalog_fts WHERE product_barcode = OLD.product_barcode;
      INSERT INTO bookstore_catalog_fts (product_barcode, product_name, isbn10, isbn13, title_ar, title_fr,
                                         title_en, subtitle, author, publisher, subject, keywords)
      SELECT NEW.product_barcode, p.name, NEW.isbn10, NEW.isbn13, NEW.title_ar, NEW.title_fr, NEW.title_en,
             NEW.subtitle, NEW.author, NEW.publisher, NEW.subject, NEW.keywords
        FROM products p WHERE p.barcode = NEW.product_barcode;
    END;

    CREATE TRIGGER IF NOT EXISTS bookstore_catalog_fts_ad AFTER DELETE ON bookstore_catalog_profiles
    BEGIN
      DELETE FROM bookstore_catalog_fts WHERE product_barcode = OLD.product_barcode;
    END;

    CREATE TRIGGER IF NOT EXISTS bookstore_product_fts_au AFTER UPDATE OF barcode, name ON products
    BEGIN
      DELETE FROM bookstore_catalog_fts WHERE product_barcode IN (OLD.barcode, NEW.barcode);
      INSERT INTO bookstore_catalog_fts (product_barcode, product_name, isbn10, isbn13, title_ar, title_fr,
                                         title_en, subtitle, author, publisher, subject, keywords)
      SELECT b.product_barcode, NEW.name, b.isbn10, b.isbn13, b.title_ar, b.title_fr, b.title_en, b.subtitle,
             b.author, b.publisher, b.subject, b.keywords
        FROM bookstore_catalog_profiles b WHERE b.product_barcode = NEW.barcode;
    END;
  )sql");
}

}  // namespace pos::db::migrations
