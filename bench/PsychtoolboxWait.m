% The comparison for bench/trial_timing: Psychtoolbox-3's WaitSecs('UntilTime', t)
% with GetSecs on the next line, 1,000 deadlines 5 ms apart; the lateness
% after each deadline in microseconds as median, p99, p99.9 and maximum.
% With realtime = 1 it first asks for Psychtoolbox's own real-time priority.
% Run by hand in octave-cli (not a dependency of the program):
%   octave-cli --eval "realtime = 0; run('bench/PsychtoolboxWait.m')"
if ~exist('realtime', 'var')
  realtime = 0;
end
if realtime
  Priority(1);
end
n = 1000;
apart = 0.005;
late = zeros(n, 1);
t = GetSecs + apart;
for i = 1:n
  WaitSecs('UntilTime', t);
  late(i) = GetSecs - t;
  t = t + apart;
end
if realtime
  Priority(0);
end
late = sort(max(late, 0)) * 1e6;
printf('psychtoolbox realtime=%d median_us=%.1f p99_us=%.1f p999_us=%.1f max_us=%.1f\n', realtime, ...
       late(n / 2), late(ceil(0.99 * n)), late(ceil(0.999 * n)), late(n));
