#pragma once

// Registers the bundled Vazirmatn and Poppins faces with the application's font database.
namespace Fonts {
bool load();
}
