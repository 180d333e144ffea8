// How the asset code's large, short-lived buffers (bundle files, entries, decoded images) are kept.
#pragma once

namespace platform {

// Keeps freed heap memory in the process for the next load instead of handing it back to the
// system after every large free: a bundle load touches several megabytes that are freed again at
// once, and returning them makes each load fault the same pages in anew. Idempotent; the bundle
// loader calls it when it is first created.
void KeepFreedHeapForAssets();

}  // namespace platform
