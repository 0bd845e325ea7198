// What the settings must look like after any configuration or option
// input: numbers within their tables, texts within their buffers, the
// allocated definitions well formed.
#pragma once

void CheckSettings();
