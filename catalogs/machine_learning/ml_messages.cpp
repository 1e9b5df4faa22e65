#include "catalogs/machine_learning/ml_messages.h"

#include "common/text/string_table.h"

namespace Qev::ml {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_SVMTRAIN_INPUT, kEnglish, "Input Matrix"},
    {IDS_SVMTRAIN_INPUT_DESCRIPTION, kEnglish, "The input training set"},
    {IDS_SVMTRAIN_MODEL_FILE, kEnglish, "Model File Name"},
    {IDS_SVMTRAIN_MODEL_FILE_DESCRIPTION, kEnglish, "Name of the file containing the model"},
    {IDS_SVMTRAIN_TRAIN_MODEL, kEnglish, "Train Model"},
    {IDS_SVMTRAIN_TRAIN_MODEL_DESCRIPTION, kEnglish, "Trains the Support Vector Machine"},
    {IDS_SVMTRAIN_TRAINED, kEnglish, "Trained"},
    {IDS_SVMTRAIN_TRAINED_DESCRIPTION, kEnglish,
     "The block returns a non-zero value if an SVM model has been successfully generated."},
    {IDS_SVMTRAIN_KERNEL_TYPE, kEnglish, "Kernel Type"},
    {IDS_SVMTRAIN_KERNEL_TYPE_DESCRIPTION, kEnglish, "Specify the type of the SVM kernel"},
    {IDS_SVMTRAIN_SVM_TYPE, kEnglish, "SVM Type"},
    {IDS_SVMTRAIN_SVM_TYPE_DESCRIPTION, kEnglish, "Specify the type of SVM"},
    {IDS_SVMTRAIN_DEGREE, kEnglish, "Degree"},
    {IDS_SVMTRAIN_DEGREE_DESCRIPTION, kEnglish, "Degree of the kernel polynome (for polynomial SVMs only)"},
    {IDS_SVMTRAIN_GAMMA, kEnglish, "Gamma"},
    {IDS_SVMTRAIN_GAMMA_DESCRIPTION, kEnglish, "Gamma value for the SVM model"},
    {IDS_SVMTRAIN_OFFSET, kEnglish, "Offset"},
    {IDS_SVMTRAIN_OFFSET_DESCRIPTION, kEnglish, "Offset value for the SVM model"},
    {IDS_SVMTRAIN_EPSILON, kEnglish, "Epsilon"},
    {IDS_SVMTRAIN_EPSILON_DESCRIPTION, kEnglish, "Stopping criterium"},
    {IDS_SVMTRAIN_CACHE_SIZE, kEnglish, "Cache Size"},
    {IDS_SVMTRAIN_CACHE_SIZE_DESCRIPTION, kEnglish, "Cache size in MB"},
    {IDS_SVMTRAIN_C, kEnglish, "C"},
    {IDS_SVMTRAIN_C_DESCRIPTION, kEnglish, "C value for the SVM model"},
    {IDS_SVMTRAIN_NU, kEnglish, "Nu"},
    {IDS_SVMTRAIN_NU_DESCRIPTION, kEnglish, "Nu value for the SVM model"},
    {IDS_SVMTRAIN_P, kEnglish, "p"},
    {IDS_SVMTRAIN_P_DESCRIPTION, kEnglish, "p value for the SVM model"},
    {IDS_SVMTRAIN_SHRINKING, kEnglish, "Shrinking"},
    {IDS_SVMTRAIN_SHRINKING_DESCRIPTION, kEnglish, "Use shrinking heuristics"},
    {IDS_SVMTRAIN_PROBABILITY, kEnglish, "Probability"},
    {IDS_SVMTRAIN_PROBABILITY_DESCRIPTION, kEnglish, "Do probability estimates "},
    {IDS_SVMTRAIN_ENABLE_MAX_SIZE, kEnglish, "Enable Maximum Size"},
    {IDS_SVMTRAIN_ENABLE_MAX_SIZE_DESCRIPTION, kEnglish,
     "If set to true, check for a maximum size of the training set. In case such maximum size is reached, training "
     "is forced."},
    {IDS_SVMTRAIN_MAX_SIZE, kEnglish, "Maximum size of training set"},
    {IDS_SVMTRAIN_MAX_SIZE_DESCRIPTION, kEnglish, "The maximum allowed size for the training set."},
    {IDS_SVMTRAIN_ENABLE_LOG, kEnglish, "Enable Logging"},
    {IDS_SVMTRAIN_ENABLE_LOG_DESCRIPTION, kEnglish,
     "If set to true, enable writing of a log file containing information on the training"},
    {IDS_SVMTRAIN_LOG_FILE, kEnglish, "Log File Name"},
    {IDS_SVMTRAIN_LOG_FILE_DESCRIPTION, kEnglish, "Name of the log file"},
    {IDS_SVMTRAIN_TRAINING_MODE, kEnglish, "Training Mode"},
    {IDS_SVMTRAIN_TRAINING_MODE_DESCRIPTION, kEnglish,
     "Select whether to incremenatally update the model or to perform a one-shot training. "},
    {IDS_SVMTRAIN_SCALE_VALUES, kEnglish, "Scale Values"},
    {IDS_SVMTRAIN_SCALE_VALUES_DESCRIPTION, kEnglish,
     "If set to true, the block will scale the values in the training set"},
    {IDS_SVMTRAIN_LOWER_BOUND, kEnglish, "Lower Bound"},
    {IDS_SVMTRAIN_LOWER_BOUND_DESCRIPTION, kEnglish, "Lower bound of the rescaled training set"},
    {IDS_SVMTRAIN_UPPER_BOUND, kEnglish, "Upper Bound"},
    {IDS_SVMTRAIN_RANGES, kEnglish, "Ranges"},
    {IDS_SVMTRAIN_RANGES_DESCRIPTION, kEnglish, "Ranges of the training set attributes"},
    {IDS_SVMTRAIN_UPPER_BOUND_DESCRIPTION, kEnglish, "Upper bound of the rescaled training set"},
};

}  // namespace

const char* LookUpMachineLearningMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::ml
