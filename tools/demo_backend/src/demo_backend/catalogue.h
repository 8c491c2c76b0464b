#pragma once
// The sample catalogue and what the backend derives from it: the wire objects of every
// endpoint, answer scores, body segment statuses, prescriptions, workouts and relief steps.
// Pure functions of the catalogue and the user's stored answers; no I/O.

#include "demo_backend/store.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::demo {

// The catalogue JSON compiled into the binary.
std::string_view sampleCatalogueText();

struct AnswerValue {
    int id = 0;
    std::string description;
    std::string value;
    double score = 0;
};

struct AssessmentDef {
    int id = 0;
    std::string label, slug, type;
    std::optional<int> series, category;
    int segment = 0;
    bool bilateral = false;
    int videoSeconds = 0;
    bool thumbnail = false;
    int order = 0;
    std::string description, question, directions;
    std::vector<std::string> cues;
    std::vector<AnswerValue> values;
    int fullScoreSeconds = 1;
};

struct ExerciseDef {
    int id = 0;
    std::string name, slug;
    int segment = 0;
    std::vector<std::string> areas, modalities, tags, cues;
    std::vector<int> equipment;
    bool bilateral = false;
    int duration = 0;
};

struct TemplateDef {
    int id = 0;
    std::string name, slug, modality, areaOfBody, description;
    int duration = 0;
    std::vector<int> equipmentNeeded;
    std::vector<std::string> tags;
    bool image = true;  // false: served without a picture
    bool listed = true;  // false: generated on its id only, never in the list
    // When set, the workout is exactly these exercises (id, seconds) in one block played once.
    std::vector<std::pair<int, int>> fixedExercises;
};

struct WorkoutChoice {
    std::optional<int> duration;  // minutes
    std::optional<std::string> areaOfBody;
    std::optional<std::string> modality;
    std::set<int> availableEquipment;
    std::optional<int> templateId;
};

// A relief step: the next node and its page, or the end of the flow (both absent).
struct ReliefStep {
    std::optional<int> nodeId;
    std::optional<nlohmann::json> page;
};

class Catalogue {
public:
    explicit Catalogue(const nlohmann::json& data);  // throws on a malformed catalogue

    // Wire objects; media paths become absolute URLs under baseUrl.
    nlohmann::json assessments(const std::string& baseUrl) const;
    std::optional<nlohmann::json> assessment(int id, const std::string& baseUrl) const;
    nlohmann::json dimensions(const std::string& baseUrl) const;
    nlohmann::json userValues(const std::vector<StoredValue>& values) const;
    nlohmann::json configuration() const { return configuration_; }

    // Checks one submitted answer; returns the reason it is refused, or nothing.
    std::optional<std::string> checkAnswer(const Answer& answer) const;

    // 0 (poor) to 1 (good); absent when the text is no answer of that test.
    std::optional<double> answerScore(int assessmentId, const std::string& text) const;
    std::optional<double> storedScore(const StoredValue& value) const;
    // Per body segment id: the mean score of its answered tests.
    std::map<int, double> segmentScores(const std::vector<StoredValue>& values) const;
    static std::string statusOf(double score);  // "GREEN", "YELLOW" or "RED"

    nlohmann::json bodyFlags(const std::vector<StoredValue>& values) const;
    std::optional<int> healthScore(const std::vector<StoredValue>& values) const;
    nlohmann::json prescriptions(const std::vector<StoredValue>& values, bool excludeEquipment,
                                 const std::string& baseUrl) const;
    std::optional<nlohmann::json> partnerExercise(int id, const std::string& baseUrl) const;

    nlohmann::json equipment() const { return equipment_; }
    nlohmann::json templateAttributes() const { return attributes_; }
    // The templates offered to a user, optionally with one tag. Only a user who has answered
    // an assessment gets recommendations: for anyone else the tag "recommended" matches none.
    nlohmann::json templates(const std::optional<std::string>& tag, const std::string& baseUrl,
                             bool assessed = true) const;
    const TemplateDef* findTemplate(int id) const;
    // The body of a generated workout, or nothing when no exercise fits the choice.
    std::optional<nlohmann::json> workoutBody(const WorkoutChoice& choice, const std::string& baseUrl) const;

    bool hasReliefFlow(int id) const { return relief_.count(id) != 0; }
    // Throws std::invalid_argument for an unknown node.
    ReliefStep reliefNext(int flowId, int currentNode, const std::map<std::string, std::string>& answers) const;

    const std::vector<AssessmentDef>& assessmentDefs() const { return assessments_; }
    const std::vector<ExerciseDef>& exerciseDefs() const { return exercises_; }
    // Every media path (relative to the media folder) that the wire objects name.
    std::vector<std::string> mediaPaths() const;

private:
    struct ReliefRule {
        int assessmentId = 0;
        double scoreBelow = 0;
        std::optional<int> to;
    };
    struct ReliefNode {
        int id = 0;
        std::optional<nlohmann::json> page;
        std::vector<ReliefRule> rules;
        std::optional<int> fallback;
    };

    const AssessmentDef* findAssessment(int id) const;
    const ExerciseDef* findExercise(int id) const;
    nlohmann::json assessmentWire(const AssessmentDef& a, const std::string& baseUrl) const;
    nlohmann::json prescribedExercise(const ExerciseDef& e, const std::string& baseUrl) const;
    nlohmann::json workoutExercise(const ExerciseDef& e, int seconds, const std::string& block,
                                   const std::string& baseUrl) const;
    std::optional<double> reliefAnswerScore(int assessmentId, const std::string& text) const;

    int partnerId_ = 1;
    std::vector<std::pair<int, std::string>> segments_;
    nlohmann::json equipment_;
    std::map<int, std::string> equipmentLabels_;
    nlohmann::json attributes_;
    nlohmann::json categories_;
    nlohmann::json series_;
    std::vector<AssessmentDef> assessments_;
    std::vector<ExerciseDef> exercises_;
    std::vector<TemplateDef> templates_;
    std::map<int, std::map<int, ReliefNode>> relief_;
    nlohmann::json configuration_;
};

}  // namespace kivo::demo
