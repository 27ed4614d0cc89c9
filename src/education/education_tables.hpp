// The SQL texts that create the education tables, kept apart from the steps.
#pragma once

namespace pos::education::sql {

extern const char* const kCreateCoreTables;
extern const char* const kCreateImportBatches;
extern const char* const kCreateOpeningPeriodIndex;
extern const char* const kCreatePeriodIndexes;
extern const char* const kCreatePipelineObjects;

}  // namespace pos::education::sql
