// Where an autosaved text stands; shared by the saver and the kit's status mark.
#pragma once

namespace dravel {

enum class AutosaveStatus { idle, saving, saved, error };

}  // namespace dravel
