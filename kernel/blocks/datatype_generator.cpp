#include "kernel/blocks/datatype_generator.h"

namespace Qev {

const generator_class kIntGenerator{"int", block_messages::kIntGeneratorTexts};
const generator_class kDoubleGenerator{"double", block_messages::kDoubleGeneratorTexts};
const generator_class kIntConstGenerator{"int", block_messages::kIntConstGeneratorTexts};
const generator_class kDoubleConstGenerator{"double", block_messages::kDoubleConstGeneratorTexts};
const generator_class kBoolGenerator{"bool", block_messages::kBoolGeneratorTexts};
const generator_class kTimeGenerator{"time", block_messages::kTimeGeneratorTexts};
const generator_class kDoubleMatrixGenerator{"double-matrix", block_messages::kDoubleMatrixGeneratorTexts};
const generator_class kIntMatrixGenerator{"int-matrix", block_messages::kIntMatrixGeneratorTexts};

}  // namespace Qev
