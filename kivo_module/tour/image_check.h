#pragma once

class QImage;

namespace kivo::tour {

// True when a picture is empty, tiny, one colour, or nearly (under 0.05% of it differs).
bool looksBlank(const QImage& image);

}  // namespace kivo::tour
