#include "common/report_error.h"

#include "common/platform.h"

void ReportError(const char* text) {
  gPlatform.ui->ShowMessage(MessageSource::RunningSaver, "Error!", text, MessageIcon::Error);
  gPlatform.ui->RequestQuit(0);
}
