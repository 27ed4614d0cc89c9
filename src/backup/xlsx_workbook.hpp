// A spreadsheet workbook built in memory with libxlsxwriter, for the exports
// that encipher it before anything reaches the disk. The library writes to a
// file name, so the workbook is written into an anonymous memory file that
// is read back and dropped: the plain workbook never lands under a name in
// a folder (the library's own scratch files are unnamed temporary files).
#pragma once

#include <xlsxwriter.h>

#include "backup/export_container.hpp"
#include "base/result.hpp"

namespace pos::backup {

class XlsxWorkbook {
 public:
  // A new empty workbook; fails when the memory file or the workbook cannot
  // be made.
  static Result<XlsxWorkbook> create();

  XlsxWorkbook(XlsxWorkbook&& other) noexcept;
  XlsxWorkbook& operator=(XlsxWorkbook&&) = delete;
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
  // A workbook never finished is dropped without being written.
  ~XlsxWorkbook();

  lxw_workbook* get() const { return workbook_; }

  // Writes the workbook out and answers its bytes; the workbook is gone
  // afterwards, whatever the outcome.
  Result<Bytes> finish();

 private:
  XlsxWorkbook(int memory_file, lxw_workbook* workbook) : memory_file_(memory_file), workbook_(workbook) {}
  int memory_file_ = -1;
  lxw_workbook* workbook_ = nullptr;
};

// Success for LXW_NO_ERROR, else the library's own description of the error.
Result<void> xlsx_check(lxw_error error);

}  // namespace pos::backup
