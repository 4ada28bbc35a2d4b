#pragma once

class QFile;

// Pushes a file's written bytes to the disk, so a rename that follows cannot expose an
// empty file after a power cut. Returns false when the platform refused.
bool syncFile(QFile& file);
