#include "demo_backend/catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace kivo::demo {
namespace {

using nlohmann::json;

// Fixed time stamps of catalogue records (cues), so answers are stable between runs.
constexpr const char* kCatalogueTime = "2024-01-15T09:00:00.000Z";

std::string media(const std::string& baseUrl, const std::string& rel) { return baseUrl + "/media/" + rel; }

std::optional<int> optInt(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return it->get<int>();
}

std::optional<long> parseWhole(const std::string& text) {
    long v = 0;
    const auto* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

bool contains(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

Catalogue::Catalogue(const json& d) {
    partnerId_ = d.at("partner_id").get<int>();
    for (const auto& s : d.at("body_segments")) {
        segments_.emplace_back(s.at("id").get<int>(), s.at("label").get<std::string>());
    }
    equipment_ = d.at("equipment");
    for (const auto& e : equipment_) equipmentLabels_[e.at("id").get<int>()] = e.at("label").get<std::string>();
    attributes_ = d.at("template_attributes");
    categories_ = d.at("assessment_categories");
    series_ = d.at("assessment_series");
    for (const auto& a : d.at("assessments")) {
        AssessmentDef def;
        def.id = a.at("id").get<int>();
        def.label = a.at("label").get<std::string>();
        def.slug = a.at("slug").get<std::string>();
        def.type = a.at("type").get<std::string>();
        def.series = optInt(a, "series");
        def.category = optInt(a, "category");
        def.segment = a.at("segment").get<int>();
        def.bilateral = a.at("bilateral").get<bool>();
        def.videoSeconds = a.value("video_seconds", 0);
        def.thumbnail = a.value("thumbnail", false);
        def.order = a.value("order", 0);
        def.description = a.at("description").get<std::string>();
        def.question = a.value("question", "");
        def.directions = a.value("directions", "");
        def.cues = a.at("cues").get<std::vector<std::string>>();
        def.fullScoreSeconds = std::max(1, a.value("full_score_seconds", 1));
        for (const auto& v : a.value("values", json::array())) {
            def.values.push_back({v.at("id").get<int>(), v.at("description").get<std::string>(),
                                  v.at("value").get<std::string>(), v.at("score").get<double>()});
        }
        if (def.type != "Video-Slider" && def.values.empty()) {
            throw std::runtime_error("assessment " + std::to_string(def.id) + " has no answer values");
        }
        assessments_.push_back(std::move(def));
    }
    for (const auto& e : d.at("exercises")) {
        ExerciseDef def;
        def.id = e.at("id").get<int>();
        def.name = e.at("name").get<std::string>();
        def.slug = e.at("slug").get<std::string>();
        def.segment = e.at("segment").get<int>();
        def.areas = e.at("areas").get<std::vector<std::string>>();
        def.modalities = e.at("modalities").get<std::vector<std::string>>();
        def.tags = e.at("tags").get<std::vector<std::string>>();
        def.cues = e.at("cues").get<std::vector<std::string>>();
        def.equipment = e.at("equipment").get<std::vector<int>>();
        def.bilateral = e.at("bilateral").get<bool>();
        def.duration = e.at("duration").get<int>();
        if (def.cues.empty()) throw std::runtime_error("exercise " + std::to_string(def.id) + " has no cues");
        exercises_.push_back(std::move(def));
    }
    for (const auto& t : d.at("workout_templates")) {
        TemplateDef def;
        def.id = t.at("id").get<int>();
        def.name = t.at("name").get<std::string>();
        def.slug = t.at("slug").get<std::string>();
        def.modality = t.at("modality").get<std::string>();
        def.areaOfBody = t.at("area_of_body").get<std::string>();
        def.description = t.at("description").get<std::string>();
        def.duration = t.at("duration").get<int>();
        def.equipmentNeeded = t.at("equipment_needed").get<std::vector<int>>();
        def.tags = t.at("tags").get<std::vector<std::string>>();
        def.image = t.value("image", true);
        def.listed = t.value("listed", true);
        if (const auto it = t.find("fixed_exercises"); it != t.end()) {
            for (const auto& x : *it) {
                def.fixedExercises.emplace_back(x.at("id").get<int>(), x.at("seconds").get<int>());
                if (!findExercise(def.fixedExercises.back().first))
                    throw std::runtime_error("template " + std::to_string(def.id) + " names an unknown exercise");
            }
        }
        templates_.push_back(std::move(def));
    }
    for (const auto& f : d.at("relief_flows")) {
        auto& nodes = relief_[f.at("id").get<int>()];
        for (const auto& n : f.at("nodes")) {
            ReliefNode node;
            node.id = n.at("id").get<int>();
            if (const auto it = n.find("page"); it != n.end() && !it->is_null()) node.page = *it;
            for (const auto& r : n.at("next")) {
                node.rules.push_back({r.at("assessment_id").get<int>(), r.at("score_below").get<double>(),
                                      optInt(r, "to")});
            }
            node.fallback = optInt(n, "default");
            nodes[node.id] = std::move(node);
        }
        if (!nodes.count(0)) throw std::runtime_error("relief flow without a start node");
    }
    configuration_ = d.at("configuration");
}

const AssessmentDef* Catalogue::findAssessment(int id) const {
    for (const auto& a : assessments_) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

const ExerciseDef* Catalogue::findExercise(int id) const {
    for (const auto& e : exercises_) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

const TemplateDef* Catalogue::findTemplate(int id) const {
    for (const auto& t : templates_) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

// --- assessments ------------------------------------------------------------------------

json Catalogue::assessmentWire(const AssessmentDef& a, const std::string& baseUrl) const {
    json values = json::array();
    const bool pictures = a.type == "Discrete slider" || a.type == "Drop-down";
    for (const auto& v : a.values) {
        values.push_back({{"id", v.id},
                          {"description", v.description},
                          {"assessment_id", a.id},
                          {"value", v.value},
                          {"assessment_value_image",
                           pictures ? json(media(baseUrl, "image/value-" + std::to_string(v.id) + ".png"))
                                    : json(nullptr)}});
    }
    auto opt = [](const std::optional<int>& v) { return v ? json(*v) : json(nullptr); };
    return {{"id", a.id},
            {"partner_id", partnerId_},
            {"label", a.label},
            {"assessment_thumbnail",
             a.thumbnail ? json(media(baseUrl, "image/assessment-" + a.slug + ".jpg")) : json(nullptr)},
            {"assessment_video", a.videoSeconds > 0 ? json(media(baseUrl, "video/assessment-" + a.slug + ".mp4"))
                                                    : json(nullptr)},
            {"assessment_type", a.type},
            {"assessment_series_id", opt(a.series)},
            {"assessment_category_id", opt(a.category)},
            {"cues", a.cues},
            {"description", a.description},
            {"available_assessment_values", values},
            {"is_bilateral", a.bilateral},
            {"assessment_question", a.question},
            {"answering_directions", a.directions},
            {"sub_assessment_order", a.order},
            {"primary_assessment_id", nullptr}};
}

json Catalogue::assessments(const std::string& baseUrl) const {
    json out = json::array();
    for (const auto& a : assessments_) out.push_back(assessmentWire(a, baseUrl));
    return out;
}

std::optional<json> Catalogue::assessment(int id, const std::string& baseUrl) const {
    const auto* a = findAssessment(id);
    if (!a) return std::nullopt;
    return assessmentWire(*a, baseUrl);
}

json Catalogue::dimensions(const std::string& baseUrl) const {
    auto seriesWire = [&](const json& s) {
        return json{{"id", s.at("id")},
                    {"name", s.at("name")},
                    {"order", s.at("order")},
                    {"description", s.at("description")},
                    {"thumbnail_url", media(baseUrl, "image/series-" + s.at("slug").get<std::string>() + ".jpg")}};
    };
    json allSeries = json::array();
    for (const auto& s : series_) allSeries.push_back(seriesWire(s));
    json categories = json::array();
    for (const auto& c : categories_) {
        json list = json::array();
        for (const auto& sid : c.at("series")) {
            for (const auto& s : series_) {
                if (s.at("id") == sid) list.push_back(seriesWire(s));
            }
        }
        categories.push_back(
            {{"id", c.at("id")}, {"name", c.at("name")}, {"order", c.at("order")}, {"assessment_series", list}});
    }
    return {{"assessment_series", allSeries}, {"assessment_categories", categories}};
}

json Catalogue::userValues(const std::vector<StoredValue>& values) const {
    json out = json::array();
    auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
    for (const auto& v : values) {
        out.push_back({{"id", v.id},
                       {"user_id", v.userId},
                       {"kivo_user_id", v.kivoUserId},
                       {"partner_id", partnerId_},
                       {"assessment_id", v.assessmentId},
                       {"value", opt(v.value)},
                       {"left_value", opt(v.leftValue)},
                       {"right_value", opt(v.rightValue)}});
    }
    return out;
}

std::optional<double> Catalogue::answerScore(int assessmentId, const std::string& text) const {
    const auto* a = findAssessment(assessmentId);
    if (!a) return std::nullopt;
    if (a->type == "Video-Slider") {
        const auto seconds = parseWhole(text);
        if (!seconds || *seconds < 0 || *seconds > std::max(a->videoSeconds, 1)) return std::nullopt;
        return std::min(1.0, static_cast<double>(*seconds) / a->fullScoreSeconds);
    }
    for (const auto& v : a->values) {
        if (v.value == text) return v.score;
    }
    return std::nullopt;
}

std::optional<std::string> Catalogue::checkAnswer(const Answer& answer) const {
    const auto* a = findAssessment(answer.assessmentId);
    const std::string id = std::to_string(answer.assessmentId);
    if (!a) return "unknown assessment " + id;
    auto check = [&](const std::string& text) -> std::optional<std::string> {
        if (answerScore(a->id, text)) return std::nullopt;
        if (a->type == "Video-Slider") {
            return "\"" + text + "\" is not a position in whole seconds from 0 to " +
                   std::to_string(a->videoSeconds) + " for assessment " + id;
        }
        return "\"" + text + "\" is not an answer value of assessment " + id;
    };
    if (answer.value) return check(*answer.value);
    if (!a->bilateral) return "assessment " + id + " is not answered per side";
    if (!answer.leftValue || !answer.rightValue) return "assessment " + id + " needs left_value and right_value";
    if (auto e = check(*answer.leftValue)) return e;
    return check(*answer.rightValue);
}

std::optional<double> Catalogue::storedScore(const StoredValue& v) const {
    if (v.value) return answerScore(v.assessmentId, *v.value);
    std::vector<double> sides;
    if (v.leftValue) {
        if (auto s = answerScore(v.assessmentId, *v.leftValue)) sides.push_back(*s);
    }
    if (v.rightValue) {
        if (auto s = answerScore(v.assessmentId, *v.rightValue)) sides.push_back(*s);
    }
    if (sides.empty()) return std::nullopt;
    return std::accumulate(sides.begin(), sides.end(), 0.0) / static_cast<double>(sides.size());
}

std::map<int, double> Catalogue::segmentScores(const std::vector<StoredValue>& values) const {
    std::map<int, std::pair<double, int>> sums;
    for (const auto& v : values) {
        const auto* a = findAssessment(v.assessmentId);
        const auto score = storedScore(v);
        if (!a || !score) continue;
        auto& [sum, count] = sums[a->segment];
        sum += *score;
        ++count;
    }
    std::map<int, double> out;
    for (const auto& [segment, sc] : sums) out[segment] = sc.first / sc.second;
    return out;
}

std::string Catalogue::statusOf(double score) {
    if (score >= 0.7) return "GREEN";
    if (score >= 0.4) return "YELLOW";
    return "RED";
}

json Catalogue::bodyFlags(const std::vector<StoredValue>& values) const {
    const auto scores = segmentScores(values);
    json out = json::array();
    for (const auto& [id, label] : segments_) {
        const auto it = scores.find(id);
        if (it == scores.end()) continue;
        out.push_back({{"body_segment_id", id}, {"status", statusOf(it->second)}, {"label", label}});
    }
    return out;
}

std::optional<int> Catalogue::healthScore(const std::vector<StoredValue>& values) const {
    double sum = 0;
    int count = 0;
    for (const auto& v : values) {
        if (auto s = storedScore(v)) {
            sum += *s;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return static_cast<int>(std::lround(100.0 * sum / count));
}

// --- prescriptions ----------------------------------------------------------------------

json Catalogue::prescribedExercise(const ExerciseDef& e, const std::string& baseUrl) const {
    json cues = json::array();
    for (std::size_t i = 0; i < e.cues.size(); ++i) {
        cues.push_back({{"id", e.id * 10 + static_cast<int>(i) + 1}, {"exercise_id", e.id}, {"label", e.cues[i]}});
    }
    return {{"id", e.id},
            {"name", e.name},
            {"is_bilateral", e.bilateral},
            {"recommended_duration", e.duration},
            {"exercise_video", media(baseUrl, "video/exercise-" + e.slug + ".mp4")},
            {"exercise_image", media(baseUrl, "image/exercise-" + e.slug + ".jpg")},
            {"exercise_audio_cue", media(baseUrl, "audio/exercise-" + e.slug + "-tip.mp3")},
            {"exercise_audio_name", media(baseUrl, "audio/exercise-" + e.slug + "-name.mp3")},
            {"exercise_cues", cues}};
}

json Catalogue::prescriptions(const std::vector<StoredValue>& values, bool excludeEquipment,
                              const std::string& baseUrl) const {
    const auto scores = segmentScores(values);
    json out = json::array();
    for (const auto& [id, label] : segments_) {
        const auto it = scores.find(id);
        const std::string status = it == scores.end() ? "NOT_ASSESSED" : statusOf(it->second);
        // The worse a segment did, the more work it gets; a healthy one gets none.
        const std::size_t wanted = status == "RED" ? 3 : status == "YELLOW" ? 2 : 0;
        json list = json::array();
        for (const auto& e : exercises_) {
            if (list.size() >= wanted) break;
            if (e.segment != id || (excludeEquipment && !e.equipment.empty())) continue;
            list.push_back(prescribedExercise(e, baseUrl));
        }
        out.push_back({{"body_segment_id", id}, {"status", status}, {"label", label}, {"prescribed_execises", list}});
    }
    return out;
}

std::optional<json> Catalogue::partnerExercise(int id, const std::string& baseUrl) const {
    const auto* e = findExercise(id);
    if (!e) return std::nullopt;
    return prescribedExercise(*e, baseUrl);
}

// --- workouts ---------------------------------------------------------------------------

json Catalogue::templates(const std::optional<std::string>& tag, const std::string& baseUrl,
                           bool assessed) const {
    json out = json::array();
    if (tag && *tag == "recommended" && !assessed) return out;
    for (const auto& t : templates_) {
        if (!t.listed || (tag && !contains(t.tags, *tag))) continue;
        WorkoutChoice choice{t.duration, t.areaOfBody, t.modality,
                             std::set<int>(t.equipmentNeeded.begin(), t.equipmentNeeded.end()), t.id};
        int count = 0;
        if (const auto body = workoutBody(choice, baseUrl)) {
            std::set<int> distinct;
            for (const auto& b : body->at("workout_blocks")) {
                for (const auto& x : b.at("exercises")) distinct.insert(x.at("exercise_id").get<int>());
            }
            count = static_cast<int>(distinct.size());
        }
        out.push_back({{"id", t.id},
                       {"name", t.name},
                       {"num_exercises", count},
                       {"link_to_image", t.image ? media(baseUrl, "image/template-" + t.slug + ".jpg") : ""},
                       {"modality", t.modality},
                       {"duration", t.duration},
                       {"area_of_body", t.areaOfBody},
                       {"equipment_needed", t.equipmentNeeded},
                       {"tags", t.tags},
                       {"description", t.description}});
    }
    return out;
}

json Catalogue::workoutExercise(const ExerciseDef& e, int seconds, const std::string& block,
                                const std::string& baseUrl) const {
    json equipment = json::array();
    for (int id : e.equipment) equipment.push_back({{"id", id}, {"label", equipmentLabels_.at(id)}});
    json cues = json::array();
    for (std::size_t i = 0; i < e.cues.size(); ++i) {
        cues.push_back({{"id", e.id * 10 + static_cast<int>(i) + 1},
                        {"exercise_id", e.id},
                        {"label", e.cues[i]},
                        {"created_at", kCatalogueTime},
                        {"updated_at", kCatalogueTime}});
    }
    json data = {{"id", e.id},
                 {"name", e.name},
                 {"is_bilateral", e.bilateral},
                 {"tags", e.tags},
                 {"recommended_duration", e.duration},
                 {"exercise_video_url", media(baseUrl, "video/exercise-" + e.slug + ".mp4")},
                 {"exercise_image_url", media(baseUrl, "image/exercise-" + e.slug + ".jpg")},
                 {"exercise_equipment", equipment},
                 {"exercise_cues", cues},
                 {"exercise_audio_cue_url", media(baseUrl, "audio/exercise-" + e.slug + "-tip.mp3")},
                 {"exercise_audio_name_url", media(baseUrl, "audio/exercise-" + e.slug + "-name.mp3")}};
    return {{"reps", 0},
            {"rest", 0},
            {"sets", 1},
            {"duration", seconds},
            {"is_amrap", false},
            {"is_timed", true},
            {"exercise_id", e.id},
            {"exercise_type", "timed"},
            {"exercise_data", data},
            {"block_name", block}};
}

std::optional<json> Catalogue::workoutBody(const WorkoutChoice& choice, const std::string& baseUrl) const {
    if (const auto* t = choice.templateId ? findTemplate(*choice.templateId) : nullptr; t && !t->fixedExercises.empty()) {
        json exercises = json::array();
        std::set<int> equipment;
        for (const auto& [id, seconds] : t->fixedExercises) {
            const auto* e = findExercise(id);
            exercises.push_back(workoutExercise(*e, seconds, "Main Set", baseUrl));
            equipment.insert(e->equipment.begin(), e->equipment.end());
        }
        json labels = json::array();
        for (int id : equipment) labels.push_back(equipmentLabels_.at(id));
        return json{{"workout_name", t->name},
                    {"workout_blocks", json::array({{{"exercises", exercises},
                                                     {"block_name", "Main Set"},
                                                     {"number_of_repetitions", 1},
                                                     {"block_description", t->description}}})},
                    {"workout_duration", t->duration},
                    {"workout_modality", t->modality},
                    {"workout_description", t->description},
                    {"workout_area_of_body", t->areaOfBody},
                    {"required_equipment_labels", labels}};
    }
    const int minutes = std::clamp(choice.duration.value_or(20), 5, 120);
    const bool anyArea = !choice.areaOfBody || *choice.areaOfBody == "Full Body";
    auto fits = [&](const ExerciseDef& e) {
        const bool equipmentOk = std::all_of(e.equipment.begin(), e.equipment.end(),
                                             [&](int id) { return choice.availableEquipment.count(id) != 0; });
        return equipmentOk && (anyArea || contains(e.areas, *choice.areaOfBody));
    };
    std::vector<const ExerciseDef*> main, mobility;
    for (const auto& e : exercises_) {
        if (!fits(e)) continue;
        if (!choice.modality || contains(e.modalities, *choice.modality)) main.push_back(&e);
        if (contains(e.modalities, "Mobility")) mobility.push_back(&e);
    }
    if (main.empty()) return std::nullopt;

    // Exercises that use the chosen equipment come first, so the choice shows in the workout.
    std::stable_sort(main.begin(), main.end(),
                     [](const ExerciseDef* a, const ExerciseDef* b) { return a->equipment.size() > b->equipment.size(); });
    const std::size_t mainCount = std::min(main.size(), static_cast<std::size_t>(3 + minutes / 10));
    main.resize(mainCount);
    auto unused = [&](const ExerciseDef* e, const std::vector<const ExerciseDef*>& taken) {
        return std::find(taken.begin(), taken.end(), e) == taken.end();
    };
    std::vector<const ExerciseDef*> warmUp, coolDown;
    for (const auto* e : mobility) {
        if (warmUp.size() < 2 && unused(e, main)) warmUp.push_back(e);
    }
    for (auto it = mobility.rbegin(); it != mobility.rend(); ++it) {
        if (coolDown.size() < 2 && unused(*it, main) && unused(*it, warmUp)) coolDown.push_back(*it);
    }
    int edgeSeconds = 0;
    for (const auto* e : warmUp) edgeSeconds += e->duration + 5;
    for (const auto* e : coolDown) edgeSeconds += e->duration + 5;
    constexpr int kMainSeconds = 40;
    const int roundSeconds = static_cast<int>(mainCount) * (kMainSeconds + 5);
    const int rounds = std::clamp((minutes * 60 - edgeSeconds) / roundSeconds, 1, 6);

    json blocks = json::array();
    std::set<int> equipmentUsed;
    auto addBlock = [&](const std::string& name, const std::string& description, int repetitions,
                        const std::vector<const ExerciseDef*>& list, std::optional<int> seconds) {
        if (list.empty()) return;
        json exercises = json::array();
        for (const auto* e : list) {
            exercises.push_back(workoutExercise(*e, seconds.value_or(e->duration), name, baseUrl));
            equipmentUsed.insert(e->equipment.begin(), e->equipment.end());
        }
        blocks.push_back({{"exercises", exercises},
                          {"block_name", name},
                          {"number_of_repetitions", repetitions},
                          {"block_description", description}});
    };
    addBlock("Warm Up", "Easy movement to get your joints ready.", 1, warmUp, std::nullopt);
    addBlock("Main Set", "Work through the circuit " + std::to_string(rounds) + (rounds == 1 ? " time." : " times."),
             rounds, main, kMainSeconds);
    addBlock("Cool Down", "Slow down and breathe.", 1, coolDown, std::nullopt);

    json labels = json::array();
    for (int id : equipmentUsed) labels.push_back(equipmentLabels_.at(id));

    const std::string area = choice.areaOfBody.value_or("Full Body");
    const std::string modality = choice.modality.value_or("Mixed");
    std::string name, description;
    if (choice.templateId) {
        const auto* t = findTemplate(*choice.templateId);
        name = t ? t->name : "Workout";
        description = t ? t->description : "";
    } else {
        name = area + " " + modality + " Session";
        description = "A " + std::to_string(minutes) + "-minute " + lower(modality) + " session for your " +
                      lower(area) + ", built from your choices.";
    }
    return json{{"workout_name", name},
                {"workout_blocks", blocks},
                {"workout_duration", minutes},
                {"workout_modality", modality},
                {"workout_description", description},
                {"workout_area_of_body", area},
                {"required_equipment_labels", labels}};
}

// --- relief -----------------------------------------------------------------------------

std::optional<double> Catalogue::reliefAnswerScore(int assessmentId, const std::string& text) const {
    // A two-sided answer arrives in its text form: {left_value: L, right_value: R}.
    const std::string open = "{left_value: ", middle = ", right_value: ";
    if (text.size() > open.size() + middle.size() && text.rfind(open, 0) == 0 && text.back() == '}') {
        const auto split = text.find(middle, open.size());
        if (split != std::string::npos) {
            StoredValue v;
            v.assessmentId = assessmentId;
            v.leftValue = text.substr(open.size(), split - open.size());
            v.rightValue = text.substr(split + middle.size(), text.size() - split - middle.size() - 1);
            return storedScore(v);
        }
    }
    return answerScore(assessmentId, text);
}

ReliefStep Catalogue::reliefNext(int flowId, int currentNode, const std::map<std::string, std::string>& answers) const {
    const auto& nodes = relief_.at(flowId);
    const auto it = nodes.find(currentNode);
    if (it == nodes.end()) {
        throw std::invalid_argument("relief flow " + std::to_string(flowId) + " has no node " +
                                    std::to_string(currentNode));
    }
    std::optional<int> next = it->second.fallback;
    for (const auto& rule : it->second.rules) {
        const auto answer = answers.find(std::to_string(rule.assessmentId));
        if (answer == answers.end()) continue;
        const auto score = reliefAnswerScore(rule.assessmentId, answer->second);
        if (score && *score < rule.scoreBelow) {
            next = rule.to;
            break;
        }
    }
    if (!next) return {};
    return {next, nodes.at(*next).page};
}

// --- media ------------------------------------------------------------------------------

std::vector<std::string> Catalogue::mediaPaths() const {
    std::vector<std::string> out;
    const std::string marker = "/media/";
    std::function<void(const json&)> walk = [&](const json& j) {
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            if (s.rfind("x:" + marker, 0) == 0) out.push_back(s.substr(2 + marker.size()));
        } else if (j.is_structured()) {
            for (const auto& child : j) walk(child);
        }
    };
    json all = json::array();
    all.push_back(assessments("x:"));
    all.push_back(dimensions("x:"));
    all.push_back(templates(std::nullopt, "x:"));
    for (const auto& e : exercises_) {
        all.push_back(prescribedExercise(e, "x:"));
        all.push_back(workoutExercise(e, 1, "", "x:"));
    }
    walk(all);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kivo::demo
