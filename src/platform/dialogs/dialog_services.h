#pragma once

namespace platform
{

// Makes the real dialog services (message boxes, file, font and colour dialogs, printer setup)
// the ones built when first needed. Services installed before or after still win. Only a
// program with windows calls this; a test or a benchmark that prints links no dialog.
void useDialogServices();

} // namespace platform
