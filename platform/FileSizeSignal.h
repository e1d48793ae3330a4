#pragma once

// A write past the process's file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, which ends the
// process by default and loses the recording. Ignored, the write fails with EFBIG instead and
// is reported like any other failed write.
void IgnoreFileSizeSignal();
