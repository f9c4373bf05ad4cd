#include "platform/sequencer/sequence_asset.h"

namespace sequencer {

SequenceAsset::SequenceAsset(std::string name, std::string json)
    : Object(std::move(name)), json_(std::move(json)) {}

}  // namespace sequencer
