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
    {IDS_SVM_INPUT, kEnglish, "Input Matrix"},
    {IDS_SVM_INPUT_DESCRIPTION, kEnglish, "Input data to be analysed by the SVM"},
    {IDS_SVM_OUTPUT, kEnglish, "Output Vector"},
    {IDS_SVM_OUTPUT_DESCRIPTION, kEnglish, "Output from the SVM model"},
    {IDS_SVM_MODEL_FILE, kEnglish, "Model File Name"},
    {IDS_SVM_MODEL_FILE_DESCRIPTION, kEnglish, "Name of the file including the SVM model"},
    {IDS_SVM_REFRESH_MODEL, kEnglish, "Refresh model"},
    {IDS_SVM_REFRESH_MODEL_DESCRIPTION, kEnglish, "Refresh the SVM model"},
    {IDS_SVM_PROBABILITIES, kEnglish, "Show probabilities"},
    {IDS_SVM_PROBABILITIES_DESCRIPTION, kEnglish,
     "If set, an additional output is generated, providing probabilties values for classes. Note that the model "
     "should be suitably trained in order to provide probabilities values."},
    {IDS_SVM_PROBABILITY_OUTPUT, kEnglish, "Output probabilities"},
    {IDS_SVM_PROBABILITY_OUTPUT_DESCRIPTION, kEnglish,
     "A vector containing the computed probabilities for each class."},
    {IDS_LIBSVMSAVE_SAVE_MODE, kEnglish, "Save Mode"},
    {IDS_LIBSVMSAVE_SAVE_MODE_DESCRIPTION, kEnglish,
     "Specify whether new data should overwrite the older ones or if the new data are appended after the older ones"},
    {IDS_LIBSVMSAVE_FILE, kEnglish, "File Name"},
    {IDS_LIBSVMSAVE_FILE_DESCRIPTION, kEnglish, "Name of the output file that will be formatted in LibSVM style"},
    {IDS_LIBSVMSAVE_INPUT, kEnglish, "Input Matrix"},
    {IDS_LIBSVMSAVE_INPUT_DESCRIPTION, kEnglish, "The input matrix to be saved in LibSVM format"},
};

}  // namespace

const char* LookUpMachineLearningMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::ml
