#include "education/education_results.hpp"

namespace pos::education {

Result<EducationEnrollmentResult> read_education_enrollment_result(std::string_view text) {
  return json::from_text<EducationEnrollmentResult>(text);
}
Result<EducationTransferEnrollmentResult> read_transfer_enrollment_result(std::string_view text) {
  return json::from_text<EducationTransferEnrollmentResult>(text);
}
Result<EducationPaymentResult> read_education_payment_result(std::string_view text) {
  return json::from_text<EducationPaymentResult>(text);
}
Result<EducationSessionUpdateResult> read_session_update_result(std::string_view text) {
  return json::from_text<EducationSessionUpdateResult>(text);
}
Result<EducationChargeRunResult> read_charge_run_result(std::string_view text) {
  return json::from_text<EducationChargeRunResult>(text);
}
Result<EducationImportCommitResult> read_education_import_commit_result(std::string_view text) {
  return json::from_text<EducationImportCommitResult>(text);
}

}  // namespace pos::education
