#!/usr/bin/env python3
"""Tests of the contract proxy: its own checks on tables of cases, and the proxy between a
client and a recording upstream (Prism included): the exchange passes byte for byte, and a
violation is reported with its endpoint and field."""

import http.client
import json
import subprocess
import sys
import threading
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

import yaml

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import contract_proxy  # noqa: E402

DOCUMENT = HERE.parent.parent / "docs" / "openapi.yaml"
CONTRACT = yaml.safe_load(DOCUMENT.read_text(encoding="utf-8"))
FROM_ATTRIBUTES = "GET /api/v1/workout_templates/generate_workout_from_attributes"


class OwnChecks(unittest.TestCase):
    ops = contract_proxy.Operations(CONTRACT)

    def test_paths_match_their_operation(self):
        cases = [
            ("GET", "/api/v1/assessments/2", "GET /api/v1/assessments/{id}"),
            ("GET", "/api/v1/assessments", "GET /api/v1/assessments"),
            ("GET", "/api/v1/workout_templates/311/generate_workout",
             "GET /api/v1/workout_templates/{templateId}/generate_workout"),
            ("GET", "/api/v1/workout_templates/generate_workout_from_attributes", FROM_ATTRIBUTES),
            ("POST", "/api/v1/relief/1/next_page", "POST /api/v1/relief/{reliefId}/next_page"),
            ("GET", "/api/v1/assessments/2/values", None),
            ("POST", "/api/v1/assessments", None),
            ("GET", "/api/v1/relief/1/next_page", None),
        ]
        for method, path, endpoint in cases:
            with self.subTest(path=path, method=method):
                self.assertEqual(self.ops.match(method, path)[0], endpoint)

    def test_query_keys_prism_leaves_unchecked(self):
        cases = [
            ("duration=20&area_of_body=Lower%20Body&user_id=u&available_equipment%5B3%5D=3"
             "&available_equipment%5B7%5D=7", []),
            ("user_id=u&available_equipment[3]=3", ["available_equipment[3]"]),
            ("user_id=u&available_equipment%5Bthree%5D=3", ["available_equipment[three]"]),
            ("user_id=u&available_equipment%5B3%5D=three", ["available_equipment[3]"]),
            ("user_id=u&available_equipment=3", ["available_equipment"]),
            ("user-id=u", ["user-id"]),
            # The order of the parameter list, the equipment keys at their place.
            ("user_id=u&duration=20", ["duration"]),
            ("available_equipment%5B3%5D=3&user_id=u", ["user_id"]),
            ("duration=20&user_id=u&modality=Strength", ["modality"]),
            # Percent-encoding of everything outside the unreserved characters.
            ("area_of_body=Lower+Body&user_id=u", ["area_of_body"]),
            ("area_of_body=Lower Body&user_id=u", ["area_of_body"]),
            ("user_id=u&available_equipment%5b3%5d=3", ["available_equipment[3]"]),
            ("user_id=a%2Fb%7E", []),
        ]
        for query, fields in cases:
            with self.subTest(query=query):
                found = self.ops.query_violations(FROM_ATTRIBUTES, query)
                self.assertEqual([v["location"][2] for v in found], fields)

    def test_api_key_headers_carry_the_prefix(self):
        endpoint = "GET /api/v1/exercises/equipment"
        cases = [
            ([("authorization", "Apikey k")], 0),
            ([("Authorization", "Apikey ")], 0),
            ([("authorization", "Bearer k")], 1),
            ([("authorization", "k")], 1),
            ([], 0),  # a missing header is Prism's finding
        ]
        for headers, count in cases:
            with self.subTest(headers=headers):
                self.assertEqual(len(self.ops.key_violations(endpoint, headers)), count)


class Upstream(BaseHTTPRequestHandler):
    """Answers from a table by path and keeps every request as it arrived."""
    protocol_version = "HTTP/1.1"
    answers = {}
    seen = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        Upstream.seen.append((self.requestline, list(self.headers.items())))
        body = Upstream.answers[self.path.split("?")[0]]
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class ThroughTheProxy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.upstream = ThreadingHTTPServer(("127.0.0.1", 0), Upstream)
        threading.Thread(target=cls.upstream.serve_forever, daemon=True).start()
        cls.proxy = subprocess.Popen(
            [sys.executable, str(HERE / "contract_proxy.py"), "proxy",
             f"http://127.0.0.1:{cls.upstream.server_address[1]}", "--quiet"],
            stdout=subprocess.PIPE, text=True)
        line = cls.proxy.stdout.readline().strip()
        assert line.startswith("listening on http://127.0.0.1:"), line
        cls.port = int(line.rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        cls.proxy.terminate()
        cls.proxy.wait(contract_proxy.scaled(10))
        cls.proxy.stdout.close()
        cls.upstream.shutdown()
        cls.upstream.server_close()

    def get(self, target, headers):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=contract_proxy.scaled(30))
        try:
            connection.request("GET", target, headers=headers)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def report(self):
        return json.loads(self.get("/__contract/report", {})[1])

    def test_exchange_passes_byte_for_byte_and_a_violation_names_endpoint_and_field(self):
        # Spaces and an escaped letter: a JSON round trip in the proxy would change both.
        exercise = (b'{ "result" : {"id": 207, "name": "Child\\u2019s Pose", '
                    b'"is_bilateral": false, "exercise_cues": []} }')
        Upstream.answers = {
            "/api/v1/partner_exercises/207": exercise,
            "/api/v1/workout_templates/generate_workout_from_attributes":
                b'{"success": false, "result": null, "error_message": "Nothing fits"}',
            "/api/v1/assessments/2": b'{"result": {"id": "2"}}',
        }
        Upstream.seen = []
        status, body = self.get("/api/v1/partner_exercises/207", {"Authorization": "Apikey k"})
        self.assertEqual((status, body), (200, exercise))
        target = ("/api/v1/workout_templates/generate_workout_from_attributes?area_of_body=Lower%20Body"
                  "&user_id=u&available_equipment%5B3%5D=3")
        self.assertEqual(self.get(target, {"authorization": "Apikey k"})[0], 200)
        self.assertEqual(self.report()["violations"], [])

        line, headers = Upstream.seen[1]
        self.assertEqual(line, f"GET {target} HTTP/1.1")
        self.assertIn(("authorization", "Apikey k"), headers)
        self.assertFalse([n for n, _ in headers if n.lower() == contract_proxy.Exchanges.HEADER.lower()])

        self.get("/api/v1/assessments/2", {"Authorization": "Apikey k"})
        violations = self.report()["violations"]
        self.assertTrue(violations)
        self.assertEqual({v["endpoint"] for v in violations}, {"GET /api/v1/assessments/{id}"})
        self.assertEqual({v["side"] for v in violations}, {"response"})
        self.assertIn("response.body.result.id", {v["field"] for v in violations})


if __name__ == "__main__":
    unittest.main()
