# The item analysis of a class as R's psych package makes it, for the test
# that compares proctor's figures with it: responses.csv holds a row per
# student (the choices 1-5 of each item), key.csv the keys. Prints one
# "name value" line per figure.
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(psych))
responses <- as.matrix(read.csv(file.path(args[1], "responses.csv"), header = FALSE))
key <- as.vector(as.matrix(read.csv(file.path(args[1], "key.csv"), header = FALSE)))
scored <- score.multiple.choice(key, responses, score = FALSE)
reliability <- alpha(scored, check.keys = FALSE, warnings = FALSE)
total <- rowSums(scored)
say <- function(name, value) cat(name, sprintf("%.10f", value), "\n")
say("mean", mean(total))
say("sd", sd(total))
say("kr20", reliability$total$raw_alpha)
frequencies <- response.frequencies(responses, uniqueitems = 1:5)
for (i in seq_along(key)) {
    say(paste0("facility.", i), reliability$item.stats$mean[i])
    say(paste0("r.drop.", i), reliability$item.stats$r.drop[i])
    for (c in 1:5) say(paste0("choice.", i, ".", c), frequencies[i, c])
}
