# Every wire reader of outside JSON, one line each:
#   kivo_fuzz_reader(<name> <record type> <header> <endpoint that serves a seed> [ENVELOPE])
# A reader is fed the whole body as its resource reads it ("result" of the response
# convention, or the payload of an envelope with ENVELOPE); an array result is read element
# by element. The record must have fromJson, toJson and ==.
kivo_fuzz_reader(assessment kivo::api::Assessment kivo_api/models/assessments/assessment_models.h
    /api/v1/assessments)
kivo_fuzz_reader(user_assessment_value kivo::api::UserAssessmentValue
    kivo_api/models/assessments/assessment_models.h /api/v1/assessment_values?user_id=demo-user)
kivo_fuzz_reader(assessments_dimensions kivo::api::AssessmentsDimensions
    kivo_api/models/assessments/assessment_models.h /api/v1/assessments_dimensions)
