-- Which scripts are running: scripts/run-demo replaces this module in the update it serves, so the
-- demo shows that the downloaded scripts are the ones it runs after the update.
return { patch = 1, text = "the packaged scripts" }
