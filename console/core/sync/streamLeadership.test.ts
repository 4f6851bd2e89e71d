import { describe, expect, it } from 'vitest';
import {
  decide,
  joinSession,
  parseStreamMessage,
  type Leadership,
  type LeadershipEffect,
  type LeadershipEvent,
} from './streamLeadership';

const follower: Leadership = joinSession().state;
const heardFollower: Leadership = { ...follower, connected: true, heardLeader: true };
const leader: Leadership = { ...follower, role: 'leader' };
const connectedLeader: Leadership = { ...leader, connected: true };
const takingOver: Leadership = { ...leader, catchUp: true };

const post = (message: unknown) => ({ type: 'post', message }) as LeadershipEffect;
const report = (connected: boolean) =>
  ({ type: 'report-connected', connected }) as LeadershipEffect;

describe('the stream leadership of one tab', () => {
  it('joins as a follower that asks the leader for its state', () => {
    expect(joinSession()).toEqual({
      state: { role: 'follower', connected: false, heardLeader: false, catchUp: false },
      effects: [post({ kind: 'hello' })],
    });
  });

  it.each<[string, Leadership, LeadershipEvent, Partial<Leadership>, LeadershipEffect[]]>([
    [
      'the first tab gets the lock: opens its own stream, no catch-up',
      follower,
      { type: 'lock-granted' },
      { role: 'leader', catchUp: false },
      [{ type: 'open-own-stream' }],
    ],
    [
      'a follower that heard a leader takes over: no stream until its own, then a catch-up',
      heardFollower,
      { type: 'lock-granted' },
      { role: 'leader', connected: false, catchUp: true },
      [report(false), { type: 'open-own-stream' }],
    ],
    [
      "the leader's stream connects: every tab hears it",
      leader,
      { type: 'own-connected', connected: true },
      { connected: true },
      [report(true), post({ kind: 'connected', connected: true })],
    ],
    [
      "a takeover's stream connects: every tab pulls what the gap may have missed",
      takingOver,
      { type: 'own-connected', connected: true },
      { connected: true, catchUp: false },
      [
        report(true),
        post({ kind: 'connected', connected: true }),
        { type: 'pull' },
        post({ kind: 'change' }),
      ],
    ],
    [
      'a takeover whose stream fails keeps its catch-up for when it connects',
      { ...takingOver, connected: true },
      { type: 'own-connected', connected: false },
      { connected: false, catchUp: true },
      [report(false), post({ kind: 'connected', connected: false })],
    ],
    [
      'a repeated failure of the same stream tells nobody again',
      leader,
      { type: 'own-connected', connected: false },
      {},
      [],
    ],
    [
      "the leader's stream says a table changed: it pulls and relays",
      connectedLeader,
      { type: 'own-change' },
      {},
      [{ type: 'pull' }, post({ kind: 'change' })],
    ],
    [
      'a newcomer asks: the leader tells it the state',
      connectedLeader,
      { type: 'message', data: { kind: 'hello' } },
      {},
      [post({ kind: 'connected', connected: true })],
    ],
    [
      'a relayed change makes a follower pull',
      follower,
      { type: 'message', data: { kind: 'change' } },
      { heardLeader: true },
      [{ type: 'pull' }],
    ],
    [
      "a follower reports the leader's connected stream, and pulls what came before it listened",
      follower,
      { type: 'message', data: { kind: 'connected', connected: true } },
      { connected: true, heardLeader: true },
      [report(true), { type: 'pull' }],
    ],
    [
      "a follower reports the leader's lost stream",
      heardFollower,
      { type: 'message', data: { kind: 'connected', connected: false } },
      { connected: false },
      [report(false)],
    ],
    [
      'a follower told again what it knows does nothing',
      heardFollower,
      { type: 'message', data: { kind: 'connected', connected: true } },
      {},
      [],
    ],
    [
      'a follower ignores what another follower asks',
      follower,
      { type: 'message', data: { kind: 'hello' } },
      {},
      [],
    ],
    [
      'the leader ignores relays, which only a leader sends',
      connectedLeader,
      { type: 'message', data: { kind: 'change' } },
      {},
      [],
    ],
    [
      'a message of unknown shape changes nothing',
      follower,
      { type: 'message', data: { kind: 'connected', connected: 'yes' } },
      {},
      [],
    ],
    [
      'the leader leaves: it says so and closes its stream',
      connectedLeader,
      { type: 'leave' },
      { role: 'left', connected: false },
      [post({ kind: 'connected', connected: false }), { type: 'stop-own-stream' }],
    ],
    [
      'a follower leaves quietly',
      heardFollower,
      { type: 'leave' },
      { role: 'left', connected: false },
      [],
    ],
    [
      'a tab that left ignores a lock granted late',
      { ...follower, role: 'left' },
      { type: 'lock-granted' },
      {},
      [],
    ],
    [
      'a tab that left ignores its stream closing',
      { ...connectedLeader, role: 'left' },
      { type: 'own-connected', connected: false },
      {},
      [],
    ],
  ])('%s', (_name, state, event, changed, effects) => {
    const decision = decide(state, event);
    expect(decision.state).toEqual({ ...state, ...changed });
    expect(decision.effects).toEqual(effects);
  });

  it.each([
    [{ kind: 'hello' }, { kind: 'hello' }],
    [{ kind: 'change', table: 'orders' }, { kind: 'change' }],
    [
      { kind: 'connected', connected: false },
      { kind: 'connected', connected: false },
    ],
    [{ kind: 'connected' }, null],
    [{ kind: 'open' }, null],
    ['change', null],
    [null, null],
  ])('reads %j as %j', (data, message) => {
    expect(parseStreamMessage(data)).toEqual(message);
  });
});
